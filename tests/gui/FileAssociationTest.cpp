// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include "app/CQuillockApp.h"
#include "app/FileAssociation.h"
#include "document/AppPaths.h"

using namespace quillock;

namespace {

// A file that cannot be opened reads as an empty string.
QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Parent folders are made first. Any write result of zero or more counts as success, so empty text
// is accepted.
bool WriteText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The desktop entry earlier versions wrote for the program at `exec` (already quoted and escaped
// as they wrote it).
QString OldDesktopEntry(const QString& exec, const QString& name = "Quillock") {
    // %1 takes the Exec text and %2 the name. Filling both in one arg call keeps a '%' inside the
    // exec path from being substituted again.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.4\n"
               "Name=%2\n"
               "GenericName=Password Manager\n"
               "Comment=Keep your passwords in protected files\n"
               "Exec=%1 %f\n"
               "Icon=quillock\n"
               "Terminal=false\n"
               "Categories=Utility;\n"
               "MimeType=application/x-quillock;\n")
        .arg(exec, name);
}

// The MIME package earlier versions wrote for the user.
const char kOldMimePackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Quillock.Document: password files (*.qlk) and template files (*.qlt) of Quillock -->\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-quillock\">\n"
    "    <comment>Quillock Document</comment>\n"
    "    <generic-icon name=\"x-office-document\"/>\n"
    "    <glob pattern=\"*.qlk\" weight=\"60\"/>\n"
    "    <glob pattern=\"*.qlt\" weight=\"60\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// Every file below `dir`, relative to it.
QStringList FilesBelow(const QString& dir) {
    QStringList files;
    // Subfolders and hidden files are included, and paths are made relative so that the lists
    // taken before and after can be compared.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    return files;
}

}  // namespace

class FileAssociationTest : public QObject {
    Q_OBJECT

  private:
    // The shared tree made in initTestCase; the data functions build their paths from it, and it
    // lives as long as the test object.
    QTemporaryDir m_top;

    QString DesktopFilePath(const QString& dataHome) const {
        return dataHome + "/applications/quillock.desktop";
    }
    QString MimePackagePath(const QString& dataHome) const {
        return dataHome + "/mime/packages/quillock.xml";
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_top.isValid());
        // A build folder with a program in it, an installed program, and a build folder whose
        // program a clean build removed.
        QDir top(m_top.path());
        // gone-build gets a CMakeCache but never a program, standing for a build whose program was
        // removed.
        for (const char* folder : {"work/build/app", "opt/quillock", "work/gone-build"})
            QVERIFY(top.mkpath(folder));
        QVERIFY(WriteText(top.filePath("work/build/CMakeCache.txt"), "# CMake cache\n"));
        QVERIFY(WriteText(top.filePath("work/gone-build/CMakeCache.txt"), "# CMake cache\n"));
        QVERIFY(WriteText(top.filePath("work/build/app/quillock"), "program"));
        QVERIFY(WriteText(top.filePath("opt/quillock/quillock"), "program"));
        // A build folder whose name has a blank, for the quoted Exec row.
        QVERIFY(top.mkpath("work/build dir/app"));
        QVERIFY(WriteText(top.filePath("work/build dir/CMakeCache.txt"), "# CMake cache\n"));
        QVERIFY(WriteText(top.filePath("work/build dir/app/quillock"), "program"));
    }

    void onlyAProgramInsideTheBuildTreeCountsAsABuild() {
        QTemporaryDir top;
        QDir dir(top.path());
        for (const char* folder : {"build/app", "build-package/app", "usr/bin"})
            QVERIFY(dir.mkpath(folder));
        QVERIFY(RunsFromBuildTree(dir.filePath("build/app"), dir.filePath("build")));
        // ".." segments and a trailing slash are normalised before the comparison.
        QVERIFY(RunsFromBuildTree(dir.filePath("build/app/../app"), dir.filePath("build/")));
        // A sibling whose name only begins with "build" is not inside the build tree.
        QVERIFY(!RunsFromBuildTree(dir.filePath("build-package/app"), dir.filePath("build")));
        QVERIFY(!RunsFromBuildTree(dir.filePath("usr/bin"), dir.filePath("build")));
        // A build folder that does not exist contains nothing.
        QVERIFY(!RunsFromBuildTree(dir.filePath("usr/bin"), dir.filePath("gone")));
        // The tests run from the build they belong to.
        QVERIFY(RunsFromBuildTree());
    }

    void buildFoldersAreKnownByTheirCMakeCache_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("inBuild");
        QTest::newRow("program in a build") << "work/build/app/quillock" << true;
        QTest::newRow("build folder itself") << "work/build/quillock" << true;
        // The program is missing, but its folder lies below a CMakeCache, so it still counts as a
        // build.
        QTest::newRow("removed by a clean build") << "work/gone-build/app/quillock" << true;
        QTest::newRow("installed") << "opt/quillock/quillock" << false;
        // work itself has no CMakeCache, so a program beside the build is not in it.
        QTest::newRow("beside a build") << "work/quillock" << false;
        QTest::newRow("nowhere") << "missing/deep/quillock" << false;
    }
    void buildFoldersAreKnownByTheirCMakeCache() {
        QFETCH(QString, program);
        QFETCH(bool, inBuild);
        // Each row's path is resolved below the shared tree.
        QCOMPARE(IsInBuildFolder(QDir(m_top.path()).filePath(program)), inBuild);
    }

    // What a build wrote for the user is cleared by the installed program; what points at a
    // program that still exists outside a build, or is another program's, or was changed by the
    // user, stays.
    void leftoverDesktopEntriesAreRemoved_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        const QString top = m_top.path();
        QTest::newRow("build program") << OldDesktopEntry(top + "/work/build/app/quillock") << true;
        QTest::newRow("quoted, with a blank")
            << OldDesktopEntry('"' + top + "/work/build dir/app/quillock\"") << true;
        QTest::newRow("program gone")
            << OldDesktopEntry(top + "/work/gone-build/app/quillock") << true;
        // A program that exists nowhere, even outside any build, is removed.
        QTest::newRow("missing program") << OldDesktopEntry(top + "/nothing/quillock") << true;
        QTest::newRow("installed program")
            << OldDesktopEntry(top + "/opt/quillock/quillock") << false;
        // A bare name is taken as a program on the PATH and kept.
        QTest::newRow("on the PATH") << OldDesktopEntry("quillock") << false;
        QTest::newRow("another program")
            << OldDesktopEntry(top + "/work/build/app/quillock", "Other") << false;
        QTest::newRow("no document type")
            << OldDesktopEntry(top + "/work/build/app/quillock")
                   .replace("MimeType=application/x-quillock;", "MimeType=text/plain;")
            << false;
    }
    void leftoverDesktopEntriesAreRemoved() {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        QTemporaryDir dataHome;
        QVERIFY(WriteText(DesktopFilePath(dataHome.path()), entry));
        // The call returns the paths it removed, which must be exactly this entry or nothing.
        const QStringList gone = RemoveLeftoverFileAssociations(dataHome.path());
        QCOMPARE(QFileInfo::exists(DesktopFilePath(dataHome.path())), !removed);
        QCOMPARE(gone, removed ? QStringList{DesktopFilePath(dataHome.path())} : QStringList{});
    }

    void leftoverMimePackageIsRemovedOnlyAsWritten() {
        QTemporaryDir dataHome;
        // The package exactly as earlier versions wrote it is removed and reported.
        QVERIFY(WriteText(MimePackagePath(dataHome.path()), kOldMimePackage));
        QCOMPARE(RemoveLeftoverFileAssociations(dataHome.path()),
                 QStringList{MimePackagePath(dataHome.path())});
        QVERIFY(!QFileInfo::exists(MimePackagePath(dataHome.path())));

        // A change to one glob counts as the user's edit, so the package stays and its text is
        // left byte for byte.
        const QString changed = QString(kOldMimePackage).replace("*.qlt", "*.qlx");
        QVERIFY(WriteText(MimePackagePath(dataHome.path()), changed));
        QVERIFY(RemoveLeftoverFileAssociations(dataHome.path()).isEmpty());
        QCOMPARE(FileText(MimePackagePath(dataHome.path())), changed);
    }

    // A program started from its build registers nothing for the user.
    void aBuildWritesNoDesktopFiles() {
        // The test is only meaningful when running from the build tree.
        QVERIFY(RunsFromBuildTree());
        // The user's data folder, below which desktop entries and MIME packages are written.
        const QString dataHome =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(!dataHome.isEmpty());
        const QStringList before = FilesBelow(dataHome);
        {
            CQuillockApp app;
            QVERIFY(app.InitInstance({}, false));
        }
        const QStringList added = FilesBelow(dataHome);
        QStringList registered;
        // Only files new since the first listing and lying below applications/ or mime/ count as
        // registrations; other new files are ignored.
        for (const QString& file : added) {
            if (!before.contains(file) &&
                (file.startsWith("applications/") || file.startsWith("mime/")))
                registered << file;
        }
        QVERIFY2(registered.isEmpty(), qPrintable(registered.join(", ")));
    }

    // The package's document type and desktop entry are well formed and name each other.
    void packagedFilesAreValid() {
        // QUILLOCK_RES_DIR is a string literal joined to the file name at compile time.
        const QString mimeXml = FileText(QUILLOCK_RES_DIR "/quillock-mime.xml");
        QVERIFY(mimeXml.contains(QString("type=\"%1\"").arg(kDocumentMimeType)));
        QVERIFY(mimeXml.contains(QString("<comment>%1</comment>").arg(kDocumentTypeName)));
        QVERIFY(mimeXml.contains(kDocumentTypeId));
        for (const char* glob : {"*.qlk", "*.qlt"})
            QVERIFY(mimeXml.contains(QString("pattern=\"%1\"").arg(glob)));

        const QString desktopPath = QUILLOCK_RES_DIR "/" QUILLOCK_DESKTOP_ID ".desktop";
        const QString entry = FileText(desktopPath);
        // The Exec line uses the bare program name, found on the PATH, and passes a single file
        // with %f.
        QVERIFY(entry.contains("\nExec=quillock %f\n"));
        QVERIFY(entry.contains(QString("\nMimeType=%1;\n").arg(kDocumentMimeType)));

        // Each tool checks one packaged file. A missing tool makes QSKIP end the whole test
        // function, so a later tool is not run either.
        for (const auto& [tool, arguments] :
             {std::pair<QString, QStringList>{"desktop-file-validate", {desktopPath}},
              {"xmllint", {"--noout", QUILLOCK_RES_DIR "/quillock-mime.xml"}}}) {
            const QString program = QStandardPaths::findExecutable(tool);
            if (program.isEmpty())
                QSKIP(qPrintable(tool + " is not installed"));
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(program, arguments);
            // Each tool gets up to thirty seconds.
            QVERIFY(process.waitForFinished(30000));
            const QString output = QString::fromUtf8(process.readAll());
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     qPrintable(output));
            // Hints are advice on the desktop's menus; errors and warnings are faults.
            QVERIFY2(!output.contains("error:") && !output.contains("warning:"),
                     qPrintable(output));
        }
    }
};

QTEST_MAIN(FileAssociationTest)
#include "FileAssociationTest.moc"
