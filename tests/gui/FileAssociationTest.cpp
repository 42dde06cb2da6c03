#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

#include "app/FileAssociation.h"
#include "document/AppPaths.h"

using namespace quillock;

namespace {

QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The value of `key` in the desktop entry text, as written in the file.
QString EntryValue(const QString& entry, const QString& key) {
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1);
        }
    }
    return QString();
}

struct MimePackage {
    QString type;
    QString comment;
    QStringList globs;
};

// What the shared-mime-info package declares, or an empty type when it is not well formed.
MimePackage ReadMimePackage(const QString& xml) {
    MimePackage package;
    QXmlStreamReader reader(xml);
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == u"mime-info") {
            if (reader.namespaceUri() != u"http://www.freedesktop.org/standards/shared-mime-info") {
                return {};
            }
        } else if (reader.name() == u"mime-type") {
            package.type = reader.attributes().value("type").toString();
        } else if (reader.name() == u"comment") {
            package.comment = reader.readElementText();
        } else if (reader.name() == u"glob") {
            package.globs << reader.attributes().value("pattern").toString();
        }
    }
    return reader.hasError() ? MimePackage{} : package;
}

}  // namespace

class FileAssociationTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> m_dataHome;

    QString MimePackagePath() const { return m_dataHome->filePath("mime/packages/quillock.xml"); }
    QString DesktopFilePath() const {
        return m_dataHome->filePath("applications/quillock.desktop");
    }

  private slots:
    // The installed desktop entry and document type are the files the program writes for the
    // user from a build, for the program on the PATH.
    void installedFilesAreTheOnesTheProgramWrites() {
        QCOMPARE(FileText(QUILLOCK_RES_DIR "/quillock-mime.xml"), MimeInfoXml());
        QCOMPARE(FileText(QUILLOCK_RES_DIR "/quillock.desktop"), DesktopEntry("quillock"));
    }

    void onlyAProgramInsideTheBuildTreeCountsAsABuild() {
        QTemporaryDir top;
        QDir dir(top.path());
        for (const char* folder : {"build/app", "build-package/app", "usr/bin"})
            QVERIFY(dir.mkpath(folder));
        QVERIFY(RunsFromBuildTree(dir.filePath("build/app"), dir.filePath("build")));
        QVERIFY(RunsFromBuildTree(dir.filePath("build/app/../app"), dir.filePath("build/")));
        QVERIFY(!RunsFromBuildTree(dir.filePath("build-package/app"), dir.filePath("build")));
        QVERIFY(!RunsFromBuildTree(dir.filePath("usr/bin"), dir.filePath("build")));
        QVERIFY(!RunsFromBuildTree(dir.filePath("usr/bin"), dir.filePath("gone")));
        // The tests run from the build they belong to.
        QVERIFY(RunsFromBuildTree());
    }

    void initTestCase() {
        // Everything is registered in a data directory of this test's own; the desktop's
        // databases are read from it before any other use of them in this process.
        m_dataHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataHome->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->path()));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                 m_dataHome->path());
    }

    void desktopEntryIsValid_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/quillock"
                               << "/usr/bin/quillock %f";
        QTest::newRow("blank") << "/opt/My Apps/quillock"
                               << "\"/opt/My Apps/quillock\" %f";
        QTest::newRow("percent") << "/opt/100%/quillock"
                                 << "/opt/100%%/quillock %f";
        QTest::newRow("quote, dollar, backslash") << "/opt/a\"b$c\\d/quillock"
                                                  << "\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/quillock\" %f";
    }
    void desktopEntryIsValid() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QString entry = DesktopEntry(program);
        QCOMPARE(EntryValue(entry, "Exec"), exec);
        QCOMPARE(EntryValue(entry, "MimeType"), QString(kDocumentMimeType) + u';');

        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty()) {
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("quillock.desktop");
        QVERIFY(WriteText(path, entry));
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {path});
        QVERIFY(process.waitForFinished(30000));
        const QString output = QString::fromUtf8(process.readAll());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(output));
        // Hints are advice on the desktop's menus; errors and warnings are faults.
        QVERIFY2(!output.contains("error:") && !output.contains("warning:"), qPrintable(output));
    }

    void mimePackageDeclaresOneTypeForBothExtensions() {
        const MimePackage package = ReadMimePackage(MimeInfoXml());
        QCOMPARE(package.type, QString(kDocumentMimeType));
        QCOMPARE(package.comment, QString(kDocumentTypeName));
        QCOMPARE(package.globs, (QStringList{"*.qlk", "*.qlt"}));
        QVERIFY(MimeInfoXml().contains(kDocumentTypeId));

        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty()) {
            QSKIP("xmllint is not installed (package libxml2-utils)");
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(xmllint, {"--noout", "-"});
        process.write(MimeInfoXml().toUtf8());
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    }

    void registrationMapsBothExtensionsToTheType() {
        RegisterFileAssociations();
        QCOMPARE(FileText(MimePackagePath()), MimeInfoXml());
        QCOMPARE(FileText(DesktopFilePath()),
                 DesktopEntry(QCoreApplication::applicationFilePath()));

        // The databases are rebuilt in the background; wait for what they produce.
        if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty()) {
            const QString cache = m_dataHome->filePath("applications/mimeinfo.cache");
            QTRY_VERIFY_WITH_TIMEOUT(
                FileText(cache).contains("application/x-quillock=quillock.desktop;"), 20000);
        }
        if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
            QSKIP("update-mime-database is not installed (package shared-mime-info)");
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_dataHome->filePath("mime/mime.cache")), 20000);
        const QMimeDatabase database;
        for (const char* name : {"safe.qlk", "layout.qlt", "OLD SAFE.QLK"}) {
            QCOMPARE(database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(),
                     QString(kDocumentMimeType));
        }
    }

    void filesAreWrittenOnlyWhenTheyDiffer() {
        const QString program = QCoreApplication::applicationFilePath();
        InstallFileAssociationFiles(m_dataHome->path(), program);
        QVERIFY(!InstallFileAssociationFiles(m_dataHome->path(), program));

        // A program that moved, or another program's entry, is put right at the next start.
        QVERIFY(WriteText(DesktopFilePath(), DesktopEntry("/elsewhere/quillock")));
        QVERIFY(QFile::remove(MimePackagePath()));
        QVERIFY(InstallFileAssociationFiles(m_dataHome->path(), program));
        QCOMPARE(FileText(DesktopFilePath()), DesktopEntry(program));
        QCOMPARE(FileText(MimePackagePath()), MimeInfoXml());
    }
};

QTEST_MAIN(FileAssociationTest)
#include "FileAssociationTest.moc"
