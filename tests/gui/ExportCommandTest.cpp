// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/DesktopHandlers.h"
#include "frame/ExportCommand.h"
#include "frame/ImportCommands.h"
#include "frame/WorkbookModule.h"
#include "store/ExcelExporter.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"
#include "support/TreeText.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// An open file Root { Bank { card } } with its settings in a folder of its own; workbooks that
// get "opened" are only written down, and the desktop has a program for them while
// `desktopCanOpen` says so.
struct Handlers : OpenFileHandlers {
    // Built from the base's document, settings, scripted prompts and panes. These exist before
    // this member is made because base classes are constructed first, so the command sees the same
    // open file the test changes.
    ExportCommand exports{{document, Settings(), prompts, panes}};
    // Each URL handed to the opener, in order; the tests expect either one entry or none.
    QList<QUrl> opened;
    // What the opener returns. When false, the URL is still recorded but the status note says the
    // program could not be started.
    bool openerWorks = true;
    // The handler check gives this answer for any type. When false, the tests expect nothing
    // handed to the opener.
    bool desktopCanOpen = true;

    // The default root title "Accounts" is where the offered names Accounts.xlsx and Accounts.xml
    // come from; the file-name tests pass other titles here.
    explicit Handlers(const char* rootTitle = "Accounts") : OpenFileHandlers(rootTitle) {
        exports.Register(router);
        // The URL is recorded before the result is returned, so a failing opener still counts as
        // handed over (the "its program fails" row).
        exports.SetOpener([this](const QUrl& url) {
            opened << url;
            return openerWorks;
        });
        exports.SetHandlerCheck([this](const QString&) { return desktopCanOpen; });
        // Every format's export is later checked to contain "1234" in clear text, so this password
        // is the marker that the records were really written.
        PasswordNode card = Node("card", NodeKind::Item);
        card.password = "1234";
        // The inner call returns the new Bank category, which becomes the parent of the card.
        InsertNode(document.Session(),
                   InsertNode(document.Session(), root, Node("Bank", NodeKind::Category)), card);
    }

    // Only .xlsx files are listed, hidden ones included, so the settings and the open file never
    // match but any workbook written into the folder does.
    QStringList Workbooks() const {
        return QDir(dir.path()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden);
    }
};

// The folder the save dialog is expected to start in. The offered path is this folder joined with
// the offered name, or the folder alone when no name is offered.
QString Documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The scripted save dialog logs its filter, its default extension and then the starting path; the
// tests append that path.
const QString kSaveLine = QStringLiteral("save: Excel Workbooks (*.xlsx) .xlsx at ");

// The records below `parent`, nested by indentation, with every field a round trip must keep.
QStringList Dump(const TreeNode* parent, const QString& indent = QString()) {
    QStringList lines;
    // Depth first: each record is followed by its own subtree before its next sibling, so two
    // dumps match only if the nesting matches too.
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        const TreeNode* node = parent->child(i);
        const PasswordNode& r = node->record();
        // The kind as a number, then title, user name, password and notes joined by '|'. For
        // example, the card under Bank at depth one gives "  K|card||1234|", where K is its kind's
        // number and its user name and notes are empty.
        lines << indent + QStringList{QString::number(static_cast<int>(r.kind)),
                                      QString::fromStdString(r.title),
                                      QString::fromStdString(r.userName),
                                      QString::fromStdString(r.password),
                                      QString::fromStdString(r.notes)}
                              .join('|');
        // Children get two more spaces of indentation than their parent.
        lines << Dump(node, indent + "  ");
    }
    return lines;
}

// The key must name an entry of the format table, because the result of Find is dereferenced
// without a check.
int ExportId(const char* format) {
    return ExportCommandOf(*FormatTable::Find(format));
}

}  // namespace

class ExportCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void enabledOnlyWhileAFileIsOpen() {
        Handlers w;
        // The handlers start with a file open.
        QVERIFY(w.router.IsEnabled(ID_EXPORT_EXCEL));
        w.document.Close();
        // Once the file is closed, the router reports the export command as disabled.
        QVERIFY(!w.router.IsEnabled(ID_EXPORT_EXCEL));
    }

    // Cancel on the warning stops everything; OK without the box brings the warning back next
    // time; the ticked box is kept in the settings and the warning does not come again.
    void theWarningComesUntilTheBoxIsTicked() {
        Handlers w;
        w.Run(ID_EXPORT_EXCEL);  // Cancel on the warning
        // Only the warning was logged, so Cancel there means no save dialog is shown.
        QCOMPARE(w.prompts.log.size(), 1);
        QVERIFY(w.prompts.log[0].startsWith("warn: "));
        QVERIFY(w.prompts.log[0].contains("password"));
        QVERIFY(w.prompts.log[0].contains("clear text"));

        w.prompts.log.clear();
        // One OK is queued for the warning and no file name is queued, so the save dialog that
        // follows is cancelled.
        w.prompts.proceed << true;
        w.Run(ID_EXPORT_EXCEL);  // then Cancel in the save dialog
        QCOMPARE(w.prompts.log.size(), 2);
        QVERIFY(w.prompts.log[0].startsWith("warn: "));
        // The offered name is the root title plus the format's extension, in the documents folder.
        QCOMPARE(w.prompts.log[1], kSaveLine + QDir(Documents()).filePath("Accounts.xlsx"));
        // A cancelled save dialog writes no workbook and hands nothing to the desktop.
        QVERIFY(w.Workbooks().isEmpty());
        QVERIFY(w.opened.isEmpty());

        w.prompts.log.clear();
        w.prompts.proceed << true;
        // The ticked box is queued together with the OK of the same warning.
        w.prompts.tickDoNotShowAgain << true;
        w.prompts.files << w.dir.filePath("first.xlsx");
        w.Run(ID_EXPORT_EXCEL);
        QCOMPARE(w.prompts.log.size(), 2);
        // Reading the settings through a fresh AppSettings on the same files shows that the choice
        // reached disk, not only the object in memory.
        QVERIFY(AppSettings(w.dir.filePath("Quillock.conf"), w.dir.filePath("BVQuillock.ini"))
                    .GetHideExportWarning());

        w.prompts.log.clear();
        // No OK is queued this time, so a warning would be cancelled. A single save line in the
        // log therefore proves the warning was skipped.
        w.prompts.files << w.dir.filePath("second.xlsx");
        w.Run(ID_EXPORT_EXCEL);
        QCOMPARE(w.prompts.log.size(), 1);
        QVERIFY(w.prompts.log[0].startsWith("save: "));
        // The second run wrote its workbook, while the first one is still there; the list is
        // compared sorted by name.
        QCOMPARE(w.Workbooks(), (QStringList{"first.xlsx", "second.xlsx"}));
    }

    void aWorkbookIsWrittenForTheOwnerAndOpened() {
        Handlers w;
        // With the warning hidden, the save dialog is the only prompt.
        w.settings.SetHideExportWarning(true);
        const QString path = w.dir.filePath("out.xlsx");
        w.prompts.files << path;
        w.Run(ID_EXPORT_EXCEL);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK"));  // a zip container, as .xlsx files are
        // No group or other bits, read or write, may be set on the written file.
        QCOMPARE(file.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // The opener received exactly this file's URL, once.
        QCOMPARE(w.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        // Any override cursor set while writing has been removed again.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(w.prompts.log, QStringList{"save: Excel Workbooks (*.xlsx) .xlsx at " +
                                            QDir(Documents()).filePath("Accounts.xlsx")});
        // The opener returned true, so the status ends with " and opened".
        QCOMPARE(w.panes.status.last(), "Workbook written to " + path + " and opened");
    }

    // Either way the status bar says where the workbook went; it is handed to the desktop
    // only when the desktop has a program for it.
    void theStatusBarSaysWhereTheWorkbookWent_data() {
        QTest::addColumn<bool>("desktopCanOpen");
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("note");
        // The columns are: the desktop has a program, the opener succeeds, a URL reaches the
        // opener, and the tail of the status text.
        QTest::newRow("opened") << true << true << true << " and opened";
        QTest::newRow("no program for workbooks")
            << false << true << false << " (no program on this desktop opens workbooks)";
        // Here the URL is handed over yet the note differs, because the opener is called but
        // returns false.
        QTest::newRow("its program fails")
            << true << false << true << " (its program could not be started)";
    }
    void theStatusBarSaysWhereTheWorkbookWent() {
        QFETCH(bool, desktopCanOpen);
        QFETCH(bool, openerWorks);
        QFETCH(bool, handedOver);
        QFETCH(QString, note);
        Handlers w;
        w.settings.SetHideExportWarning(true);
        w.desktopCanOpen = desktopCanOpen;
        w.openerWorks = openerWorks;
        const QString path = w.dir.filePath("out.xlsx");
        w.prompts.files << path;
        w.Run(ID_EXPORT_EXCEL);
        QVERIFY(QFile::exists(path));
        // The opener is called once when the desktop has a program and never otherwise.
        QCOMPARE(w.opened.size(), handedOver ? 1 : 0);
        QCOMPARE(w.panes.status.last(), "Workbook written to " + path + note);
        QCOMPARE(w.prompts.log.size(), 1);  // the save dialog, no message box
    }

    // The desktop's programs as xdg-open finds them: the user's and the system's lists and
    // caches, and the entries themselves; a program that is not there does not count.
    void theDesktopsProgramForAFileIsFound_data() {
        QTest::addColumn<QString>("userList");  // the user's mimeapps.list
        QTest::addColumn<QString>("cache");     // the system's mimeinfo.cache
        QTest::addColumn<QString>("entry");     // the system's sheets.desktop
        QTest::addColumn<QStringList>("handlers");
        // The workbook MIME type that every row is about.
        const QString type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        // An entry that names no type itself; it counts only where a cache or the user's list
        // points at it.
        const QString entry = "[Desktop Entry]\nType=Application\nName=Sheets\nExec=sh %f\n";
        const QString declared = entry + "MimeType=text/csv;" + type + ";\n";
        const QString userDefault = "[Default Applications]\n" + type + "=sheets.desktop;\n";
        const QString cached = "[MIME Cache]\n" + type + "=sheets.desktop;\n";
        QTest::newRow("none") << QString() << QString() << QString() << QStringList();
        QTest::newRow("declared by the entry")
            << QString() << QString() << declared << QStringList{"sheets.desktop"};
        QTest::newRow("in the cache")
            << QString() << cached << entry << QStringList{"sheets.desktop"};
        QTest::newRow("the user's default")
            << userDefault << QString() << entry << QStringList{"sheets.desktop"};
        QTest::newRow("default without its entry")
            << userDefault << QString() << QString() << QStringList();
        // The user's removal outweighs both the cache and the entry's own declaration.
        QTest::newRow("removed by the user")
            << "[Removed Associations]\n" + type + "=sheets.desktop;\n"
            << cached << declared << QStringList();
        QTest::newRow("hidden entry") << QString() << QString() << declared + "Hidden=true\n"
                                      << QStringList();
        // The Exec program does not exist, so the entry is not counted even though it declares the
        // type.
        QTest::newRow("program missing")
            << QString() << QString()
            << QString(declared).replace("Exec=sh", "Exec=/nonexistent/sheets") << QStringList();
        QTest::newRow("TryExec missing")
            << QString() << QString() << declared + "TryExec=no-such-sheets-program\n"
            << QStringList();
    }
    void theDesktopsProgramForAFileIsFound() {
        QFETCH(QString, userList);
        QFETCH(QString, cache);
        QFETCH(QString, entry);
        QFETCH(QStringList, handlers);
        QTemporaryDir root;
        // Empty text leaves that file unwritten, so an empty column means the source is absent.
        // Parent folders are made first.
        auto write = [&](const QString& name, const QString& text) {
            if (text.isEmpty())
                return true;
            QDir(root.path()).mkpath(QFileInfo(name).path());
            QFile file(root.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
        };
        QVERIFY(write("config/mimeapps.list", userList));
        QVERIFY(write("system/applications/mimeinfo.cache", cache));
        QVERIFY(write("system/applications/sheets.desktop", entry));
        // The four XDG variables are saved here and restored after the lookup.
        const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS"),
                                    qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS")};
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", root.filePath("config-system").toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath("user").toUtf8());
        // All four variables point into the temporary root, so only the files written above are
        // consulted. The config-system and user folders are never written.
        qputenv("XDG_DATA_DIRS", root.filePath("system").toUtf8());
        const QStringList found = DesktopHandlers::HandlersFor(
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                               "XDG_DATA_DIRS"};
        // Restored before the comparison, because a failing QCOMPARE returns from the function and
        // would skip any restore placed after it.
        for (int i = 0; i < 4; ++i)
            qputenv(names[i], saved[i]);
        QCOMPARE(found, handlers);
    }

    // The file name offered is the sheet's: the root title from the file's code page, cut as
    // the sheet name is, and never a path of its own.
    void theFileNameOfferedIsTheSheetName_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("offered");
        // The title bytes are read in the file's code page, so the byte E9 arrives as é in the
        // offered name.
        QTest::newRow("code page") << QByteArray("Caf\xE9") << QString("Café.xlsx");
        QTest::newRow("30 characters") << QByteArray(30, 'a') << QString(30, 'a') + ".xlsx";
        // Thirty characters stay whole but thirty-one come out as twenty-nine, so the cut follows
        // the sheet name's rule rather than a plain limit of thirty.
        QTest::newRow("31 characters") << QByteArray(31, 'a') << QString(29, 'a') + ".xlsx";
        QTest::newRow("slash") << QByteArray("a/b") << QString("a_b.xlsx");
        // An empty title offers no name, and the dialog starts at the documents folder alone.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ends with a dot") << QByteArray("Add Categories and Passwords.")
                                         << QString("Add Categories and Passwords.xlsx");
        QTest::newRow("dots and blanks at the ends")
            << QByteArray(" ..Bank.. ") << QString("Bank.xlsx");
        // Each run of dots inside the name shrinks to a single dot.
        QTest::newRow("doubled dots inside") << QByteArray("v1..2...3") << QString("v1.2.3.xlsx");
        QTest::newRow("refused characters")
            << QByteArray("a\\b:c*d?e\"f<g>h|i\tj") << QString("a_b_c_d_e_f_g_h_i_j.xlsx");
        // Each refused character becomes '_' on its own, and the blank between them stays.
        QTest::newRow("a run of them") << QByteArray("Work: *new*") << QString("Work_ _new_.xlsx");
        // Trimming the blanks and dots leaves nothing, so no name is offered.
        QTest::newRow("nothing left") << QByteArray(" . ") << QString();
    }
    void theFileNameOfferedIsTheSheetName() {
        QFETCH(QByteArray, title);
        QFETCH(QString, offered);
        // The title becomes the root title through the Handlers constructor.
        Handlers w(title.constData());
        w.settings.SetHideExportWarning(true);
        w.Run(ID_EXPORT_EXCEL);
        QCOMPARE(
            w.prompts.log,
            QStringList{kSaveLine +
                        (offered.isEmpty() ? Documents() : QDir(Documents()).filePath(offered))});
    }

    // A sheet name the workbook format refuses, and a file that cannot be written: the failure
    // text with the stop icon, nothing on disk, nothing opened.
    void aFailureIsReportedAndLeavesNoFile_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("target");
        // The brackets make the sheet name one the workbook format refuses.
        QTest::newRow("sheet name") << QByteArray("Bank [old]") << QString("out.xlsx");
        // The target's parent folder does not exist, so the file cannot be written.
        QTest::newRow("no such folder") << QByteArray("Accounts") << QString("missing/out.xlsx");
    }
    void aFailureIsReportedAndLeavesNoFile() {
        QFETCH(QByteArray, title);
        QFETCH(QString, target);
        Handlers w(title.constData());
        w.settings.SetHideExportWarning(true);
        w.prompts.files << w.dir.filePath(target);
        w.Run(ID_EXPORT_EXCEL);
        // The first comparison ties the report to the exporter's constant; the second one fixes
        // the text itself.
        QCOMPARE(w.prompts.log.last(),
                 "stop: " + QString::fromUtf8(ExcelExporter::kFailureMessage));
        QCOMPARE(w.prompts.log.last(),
                 QString("stop: There was a problem exporting the document to MS Excel\nPlease "
                         "contact support@quillock.example for further queries."));
        QVERIFY(!QFile::exists(w.dir.filePath(target)));
        // Every file left in the folder, hidden ones included, minus the handlers' own files. The
        // list must be empty, so no partial or temporary file may remain.
        QStringList left = QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("Quillock.conf");
        left.removeAll("open.qlk");
        left.removeAll(".open.qlk.lock");  // the open file's lock, held by the window
        QCOMPARE(left, QStringList());
        QVERIFY(w.opened.isEmpty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // The writer is a module loaded on the first export: the installed one writes; a missing
    // one, a file that is no library, and a library without the entry points give no workbook
    // and a reason, and write nothing.
    // A KeePass 2 XML export, read back by the import, gives the same records; the file is its
    // owner's only, and the save dialog offers the format's extension.
    void aKeePassXmlExportImportsBackEqual() {
        Handlers w;
        // The Bank category made by the Handlers constructor.
        TreeNode* bank = w.root->child(0);
        PasswordNode mail = Node("mail", NodeKind::Item);
        mail.userName = "ann@example.org";
        // Markup characters, quotes and a CRLF line break must survive escaping in both directions
        // for the dumps to match.
        mail.password = "p<a>ss&\"word\"";
        mail.notes = "first line\r\nsecond line";
        InsertNode(w.document.Session(), bank, mail);
        const QString path = w.dir.filePath("out.xml");
        w.prompts.proceed << true;
        w.prompts.files << path;
        w.Run(ExportId("keepass-xml"));
        // The warning and the save dialog, in that order.
        QCOMPARE(w.prompts.log.size(), 2);
        QVERIFY2(
            w.prompts.log[0].startsWith("warn: The KeePass 2 XML file will hold every password "
                                        "of this file unencrypted"),
            qPrintable(w.prompts.log[0]));
        QCOMPARE(w.prompts.log[1], "save: KeePass 2 XML (*.xml);;All Files (*) .xml at " +
                                       QDir(Documents()).filePath("Accounts.xml"));
        QFile file(path);
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(w.panes.status.last().startsWith("KeePass 2 XML file written to "));

        // A second, separate set of handlers with its own open file does the import, so nothing is
        // shared with the exporting side.
        OpenFileHandlers other;
        ImportCommands imports{{other.document, other.prompts, other.panes}};
        imports.Register(other.router);
        // The import preview is accepted without showing anything.
        imports.SetPreview([](const ForeignImport&, const QString&) { return true; });
        other.prompts.files << path;
        other.Run(ImportCommandOf(*FormatTable::Find("keepass-xml")));
        // The exported root comes in as a category of its title, holding the same records.
        QCOMPARE(Titles(other.root), QStringList{"Accounts"});
        // The children of the imported category are compared with the children of the exported
        // root, field by field and level by level.
        QCOMPARE(Dump(other.root->child(0)), Dump(w.root));
    }

    // Each writer of the table writes through its command; declining the warning or the save
    // dialog writes nothing.
    void everyFormatExportsOrNothingIsWritten() {
        // Fresh handlers for each format, so queued answers and written files never carry over
        // from one format to the next.
        for (const InterchangeFormat* format : ExportMenuFormats()) {
            // The format's first extension, without a dot, since the path below adds "out.".
            const QString ext = QString::fromUtf8(format->extensions.front().data(),
                                                  format->extensions.front().size());
            Handlers w;
            w.Run(ExportCommandOf(*format));  // the warning declined
            w.prompts.proceed << true;
            w.Run(ExportCommandOf(*format));  // the save dialog cancelled
            // After the two declines, no file whose name starts with "out" exists.
            QCOMPARE(QDir(w.dir.path()).entryList({"out*"}), QStringList());
            const QString path = w.dir.filePath("out." + ext);
            w.prompts.proceed << true;
            w.prompts.files << path;
            w.Run(ExportCommandOf(*format));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QVERIFY(file.readAll().contains("1234"));  // the card's password, in clear
        }
    }

    // What the format cannot hold exactly is named after writing; the file is still written.
    void aWarningNamesWhatCouldNotBeWrittenExactly() {
        Handlers w;
        // The BEL control character in the title is what the XML format cannot hold exactly.
        InsertNode(w.document.Session(), w.root, Node("Bell\x07", NodeKind::Item));
        const QString path = w.dir.filePath("out.xml");
        w.prompts.proceed << true;
        w.prompts.files << path;
        w.Run(ExportId("keepass-xml"));
        QVERIFY(QFile::exists(path));
        // The warning, the save dialog, and the report logged after writing.
        QCOMPARE(w.prompts.log.size(), 3);
        QVERIFY2(w.prompts.log[2].startsWith("warn: The file was written, but 1 record(s) could "
                                             "not be written exactly:\n") &&
                     w.prompts.log[2].contains("/Accounts/Bell"),
                 qPrintable(w.prompts.log[2]));
    }

    void theWriterComesFromItsModule_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("works");
        // An empty module means the installed writer; every other row builds a WorkbookModule from
        // a path.
        QTest::newRow("installed") << QString() << true;
        QTest::newRow("missing") << QString("gone.so") << false;
        QTest::newRow("not a library") << QString("text.so") << false;
        // An absolute path stays unchanged through absoluteFilePath below; this is a real library
        // without the writer's entry points.
        QTest::newRow("another library")
            << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6" << false;
    }
    void theWriterComesFromItsModule() {
        QFETCH(QString, module);
        QFETCH(bool, works);
        QTemporaryDir dir;
        QFile text(dir.filePath("text.so"));
        // A plain text file named like a library.
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0);
        text.close();
        // The target in the local file-name encoding that the writer takes.
        const std::string target = QFile::encodeName(dir.filePath("out.xlsx")).toStdString();
        QString error;
        if (works) {
            // The test drives the writer through Start, AddWorkbook, NameActiveSheet, SetValue and
            // Finish, then checks the file.
            WorkbookModule::WorkbookPtr workbook =
                WorkbookModule::Installed().Create(target, error);
            QVERIFY2(workbook != nullptr, qPrintable(error));
            workbook->Start();
            workbook->AddWorkbook();
            workbook->NameActiveSheet("Accounts");
            workbook->SetValue({1, 0}, "value");
            workbook->Finish();
            QVERIFY(QFile::exists(dir.filePath("out.xlsx")));
            return;
        }
        // Relative names are resolved inside the temporary folder, where text.so exists and
        // gone.so does not.
        WorkbookModule broken(QDir(dir.path()).absoluteFilePath(module));
        // Two attempts check that the second Create fails as well and again fills the error, not
        // only the first one that loads the module.
        for (int attempt = 0; attempt < 2; ++attempt) {
            error.clear();
            QVERIFY(broken.Create(target, error) == nullptr);
            QVERIFY(!error.isEmpty());
        }
        // No failed attempt may leave a workbook behind.
        QVERIFY(!QFile::exists(dir.filePath("out.xlsx")));
    }
};

QTEST_MAIN(ExportCommandTest)
#include "ExportCommandTest.moc"
