// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QTreeWidget>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CImportPreviewDlg.h"
#include "document/PasswordDocument.h"
#include "frame/ImportCommands.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"
#include "support/TreeText.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// The path comes from a fixtures directory fixed at build time; both KeePass tests below read this
// same export, so the expected summary, rows and losses all follow its contents.
const QString kKeePassXml = QStringLiteral(QUILLOCK_STORE_FIXTURES "/keepassxc-export.xml");

// The texts of a menu's entries, separators as "-".
QStringList EntryTexts(const std::vector<MenuEntry>& entries) {
    // Each command entry's text is looked up by its id in the command table; submenus and any
    // other kind add nothing, so a nested submenu's entries never appear in its parent's list.
    QStringList texts;
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Separator)
            texts << "-";
        else if (entry.kind == MenuEntry::Kind::Command)
            texts << QString::fromUtf8(FindCommand(entry.id)->text);
    }
    return texts;
}

// Searches depth-first and returns the first submenu whose text matches, checking an entry itself
// before its children, so an outer submenu wins over a nested one of the same name; nullptr when
// there is none.
const MenuEntry* FindSubmenu(const std::vector<MenuEntry>& entries, const char* text) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind != MenuEntry::Kind::Submenu)
            continue;
        // Comparing as QByteArray makes the match exact byte for byte, so case and trailing
        // characters count.
        if (QByteArray(entry.text) == text)
            return &entry;
        if (const MenuEntry* inner = FindSubmenu(entry.children, text))
            return inner;
    }
    return nullptr;
}

// An open file: Root { Mail (category), note (item) }, the root selected, and the imports. The
// preview of an import is the real dialog, made and read here, then answered from `goAhead`.
struct Handlers : OpenFileHandlers {
    // Built from the document, prompts and panes of the base, which are set up before this member
    // because bases come first.
    ImportCommands imports{{document, prompts, panes}};
    TreeNode* item = nullptr;
    QList<bool> goAhead;   // answers to the previews; none left means Cancel
    QStringList previews;  // the summary of each preview shown
    // The losses text of each preview, kept in step with `previews` so index 0 of both describes
    // the same dialog.
    QStringList previewLosses;
    QList<QStringList> previewRows;  // each preview's rows, the columns joined by '|'

    Handlers() {
        // Registering on the router must come before any Run, or the import command ids would have
        // no handler to reach.
        imports.Register(router);
        // Each preview builds the real dialog from what was read and the target's title, and
        // records what it would show before answering.
        imports.SetPreview([this](const ForeignImport& read, const QString& target) {
            CImportPreviewDlg dialog(read, target);
            previews << dialog.Summary();
            previewLosses << dialog.Losses();
            QStringList rows;
            // Only top-level rows are read, and only their first three columns.
            for (int i = 0; i < dialog.Rows()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = dialog.Rows()->topLevelItem(i);
                rows << row->text(0) + "|" + row->text(1) + "|" + row->text(2);
            }
            previewRows << rows;
            // One queued answer is used up per preview; with none left the answer is false, which
            // the import takes as Cancel.
            return !goAhead.isEmpty() && goAhead.takeFirst();
        });
        // Both are appended under the root, so every test starts from the titles Mail, note.
        InsertNode(document.Session(), root, Node("Mail", NodeKind::Category));
        item = InsertNode(document.Session(), root, Node("note", NodeKind::Item));
    }

    // Writes the bytes into the temporary directory and returns the path; the path is returned
    // even if opening or writing failed.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

}  // namespace

class ImportCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // The first line has more than five commas, yet the record's notes keep "notes, more" whole;
    // the lines end once in CRLF and once in LF, and the second line has only two fields.
    void separatedTextComesInBelowTheSelection() {
        Handlers w;
        w.prompts.files << w.Write("a.csv", "Bank,ann,pw,Q?,A,notes, more\r\nShop,bob\n");
        // The file dialog is answered from `prompts.files`, one path per dialog shown.
        w.Run(ID_IMPORT_COMMA);
        // The new records go after the root's existing children, in the file's order.
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Bank", "Shop"}));
        const PasswordNode& bank = w.root->child(2)->record();
        QCOMPARE(bank.notes, std::string("notes, more"));
        QCOMPARE(bank.kind, NodeKind::Item);

        // After the first import the root has four children, so this tab-separated record lands at
        // index 4.
        w.prompts.files << w.Write("b.tsv", "Tabbed\tuser\n");
        w.Run(ID_IMPORT_TAB);
        QCOMPARE(w.root->child(4)->record().userName, std::string("user"));
    }

    void unstorableLinesAreTheUsersChoice() {
        Handlers w;
        // The same file is imported twice, so its path is kept for the second run.
        const QString path = w.Write("c.csv", "fine\n\xD0\x96urnal\nalso fine\n");
        w.prompts.files << path;
        w.Run(ID_IMPORT_COMMA);  // the question is answered No
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note"}));
        // The question names the line the import cannot store.
        QVERIFY(w.prompts.log.last().contains("line 2"));

        w.prompts.files << path;
        // With Yes, that one line is skipped and the lines around it come in.
        w.prompts.yes << true;
        w.Run(ID_IMPORT_COMMA);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "fine", "also fine"}));
    }

    // A second password file is built in memory with its own root and one item, then written under
    // its own password.
    void aPasswordFileComesInAsACategoryBehindItsPassword() {
        Handlers w;
        RecordTree source;
        TreeNode* root = InsertNode(source, nullptr, Node("Other file", NodeKind::Root));
        InsertNode(source, root, Node("inside", NodeKind::Item));
        const QString path = w.dir.filePath("other.qlk");
        WritePasswordFile(QFile::encodeName(path).toStdString(), source,
                          FileSettings::NewFile("other pw", "", ""));
        // The driver fills in and accepts the password dialog whenever one opens; `stuck` stays
        // false only if it was handled.
        ModalDriver driver;
        driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
            LineEditOf(d, "password")->setText("other pw");
            ClickOk(d);
        });
        w.prompts.files << path;
        w.Run(ID_IMPORT_QUILLOCK);
        // The other file's root comes in under its own title.
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Other file"}));
        const TreeNode* imported = w.root->child(2);
        QCOMPARE(imported->kind(), NodeKind::Category);
        QCOMPARE(Titles(imported), QStringList{"inside"});
        QVERIFY(!driver.stuck);
    }

    // Over 10,000 records an import asks first; No imports nothing.
    void largeImportsAskFirst() {
        // One record over the 10,000 that the question names.
        Handlers w;
        QByteArray text;
        for (int i = 0; i < 10001; ++i)
            text += "item" + QByteArray::number(i) + ",user\n";
        const QString path = w.Write("many.csv", text);
        w.prompts.files << path;
        w.Run(ID_IMPORT_COMMA);
        // With no Yes queued, the question is answered No and the root keeps only its two
        // children.
        QCOMPARE(w.prompts.log.last(),
                 "ask: This import would add 10001 records. Import them all?");
        QCOMPARE(w.root->childCount(), 2u);

        w.prompts.files << path;
        w.prompts.yes << true;
        w.Run(ID_IMPORT_COMMA);
        // All 10001 records are added after the two that were there.
        QCOMPARE(w.root->childCount(), 2u + 10001u);
    }

    // A password file whose records nest 50,000 levels deep comes in without a crash, flattened
    // below the depth limit, and the user is told.
    void aFiftyThousandLevelChainImports() {
        // Root plus 49,999 categories, each the child of the one before, so the chain is 50,000
        // records deep.
        Handlers w;
        RecordTree chain;
        TreeNode* parent = InsertNode(chain, nullptr, Node("Chain", NodeKind::Root));
        for (int i = 1; i < 50000; ++i)
            parent = chain.Insert(parent, TVI_LAST, Node("link", NodeKind::Category));
        const QString path = w.dir.filePath("chain.qlk");
        WritePasswordFile(QFile::encodeName(path).toStdString(), chain,
                          FileSettings::NewFile("pw", "", ""));
        ModalDriver driver;
        driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
            LineEditOf(d, "password")->setText("pw");
            ClickOk(d);
        });
        w.prompts.files << path;
        w.prompts.yes << true;  // the question about 50,000 records
        w.Run(ID_IMPORT_QUILLOCK);
        // Three for the open file's Root, Mail and note, plus all 50,000 records: flattening keeps
        // every record.
        QCOMPARE(w.document.Tree().Count(), std::size_t{3 + 50000});
        QVERIFY2(!w.prompts.log.filter("were nested more than 1000 levels deep").isEmpty(),
                 qPrintable(w.prompts.log.join('|')));
        QVERIFY(!driver.stuck);
    }

    // After the three entries of this program's own files, one entry per format of another
    // manager that the store reads, then the one that tells the format; Export lists the
    // formats the store writes.
    void theMenusListTheFormatTable() {
        // The three fixed entries and the separator come first, as the menu lays them out.
        QStringList imports{"From Quillock Files", "From Comma Separated Files",
                            "From Tab Delimited Files", "-"};
        QStringList exports;
        // The expected lists are built from the format table, so a format added there must also
        // show up in both menus.
        for (const InterchangeFormat& format : FormatTable::All()) {
            const QString name = QString::fromUtf8(format.name.data(), format.name.size());
            if (format.kind == InterchangeFormat::Kind::Foreign && format.read != nullptr)
                imports << "From " + name + "...";
            if (format.kind == InterchangeFormat::Kind::Foreign && format.write != nullptr)
                exports << "To " + name + "...";
        }
        imports << "From Any Supported File...";
        // These checks keep the comparison below from passing on a table that has lost the known
        // formats.
        QVERIFY(imports.contains("From KeePass 2 XML..."));
        QVERIFY(imports.contains("From Bitwarden JSON..."));
        QVERIFY(exports.contains("To KeePass 2 XML..."));

        const MenuEntry* fileImports = FindSubmenu(MainMenuLayout(), "Import Passwords");
        QVERIFY(fileImports != nullptr);
        QCOMPARE(EntryTexts(fileImports->children), imports);
        // The context menu's Import submenu must list exactly the same entries as the main menu's.
        const MenuEntry* categoryImports = FindSubmenu(ContextMenuLayout(1), "Import Passwords");
        QVERIFY(categoryImports != nullptr);
        QCOMPARE(EntryTexts(categoryImports->children), imports);
        const MenuEntry* fileExports = FindSubmenu(MainMenuLayout(), "Export");
        QVERIFY(fileExports != nullptr);
        QCOMPARE(EntryTexts(fileExports->children), exports);
    }

    // Each format's dialog shows its own files first; the one that tells the format by content
    // offers every extension the imports read.
    void theFileDialogsFilterByTheFormatsExtensions() {
        // Each case pairs a format id with the whole log line: the filter string, then the default
        // extension.
        const struct {
            const char* id;
            QString log;
        } cases[] = {
            {"keepass-xml", "open: KeePass 2 XML (*.xml);;All Files (*) .xml"},
            {"bitwarden-json", "open: Bitwarden JSON (*.json);;All Files (*) .json"},
            {"chrome-csv", "open: Chrome CSV (*.csv);;All Files (*) .csv"},
        };
        for (const auto& c : cases) {
            Handlers w;
            // No file is queued, so the dialog is cancelled and its own line is all that gets
            // logged.
            w.Run(ImportCommandOf(*FormatTable::Find(c.id)));
            QCOMPARE(w.prompts.log, QStringList{c.log});
        }
        Handlers w;
        w.Run(ID_IMPORT_ANY_FORMAT);
        QCOMPARE(w.prompts.log.size(), 1);
        const QString any = w.prompts.log.first();
        // The combined filter lists every extension first, then each format's own filter, then All
        // Files.
        QVERIFY2(any.startsWith("open: All Supported Files (*.qlk *.pwd *.xml *.csv *.json"),
                 qPrintable(any));
        QVERIFY(any.contains(";;KeePass 2 XML (*.xml);;"));
        QVERIFY(any.endsWith(";;All Files (*) ."));
    }

    // A KeePass export comes in after its preview, as one step that Undo takes back whole.
    void aKeePassExportComesInAsOneUndoStep() {
        // The format's own entry and the any-format entry must give the same preview, report and
        // undo step.
        for (const int id : {ImportCommandOf(*FormatTable::Find("keepass-xml")),
                             static_cast<int>(ID_IMPORT_ANY_FORMAT)}) {
            Handlers w;
            // The open file's Root, Mail and note.
            const std::size_t before = w.document.Tree().Count();
            w.prompts.files << kKeePassXml;
            // A single Yes for the single preview.
            w.goAhead << true;
            w.Run(id);
            QCOMPARE(w.previews.size(), 1);
            // The fixture: Passwords { Bank (with an earlier version), Email { Work { a title
            // in Japanese } }, Recycle Bin { ... } }, going into a file of Windows-1252.
            QCOMPARE(w.previews[0],
                     "Format found: KeePass 2 XML\n3 categories and 1 items will "
                     "be imported below \"Root\".");
            QCOMPARE(w.previewRows[0], QStringList{"Bank \"One\", Ltd|alice|Passwords"});
            for (const char* loss :
                 {"history", "recycle bin", "1 record(s) hold characters", "日本語のタイトル"})
                QVERIFY2(w.previewLosses[0].contains(QString::fromUtf8(loss)),
                         qPrintable(w.previewLosses[0]));
            // Four records, matching the 3 categories and 1 item the preview promised.
            QVERIFY2(w.prompts.log.last().startsWith("info: 4 record(s) imported from KeePass 2 "
                                                     "XML.\n\nNot imported:"),
                     qPrintable(w.prompts.log.last()));
            QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Passwords"}));
            QCOMPARE(Titles(w.root->child(2)), (QStringList{"Bank \"One\", Ltd", "Email"}));
            QVERIFY(w.document.Tree().Count() > before);
            // The whole import is recorded as one step, so one Undo brings the count back to
            // `before`.
            QCOMPARE(w.document.Session().UndoName(), std::string("Import"));
            w.document.Session().Undo();
            QCOMPARE(w.document.Tree().Count(), before);
            QCOMPARE(Titles(w.root), (QStringList{"Mail", "note"}));
        }
    }

    // Cancel in the preview leaves the file as it was, with nothing to undo.
    void cancelInThePreviewChangesNothing() {
        // No answer is queued, so the preview is answered Cancel.
        Handlers w;
        const std::string undoBefore = w.document.Session().UndoName();
        w.prompts.files << kKeePassXml;
        w.Run(ImportCommandOf(*FormatTable::Find("keepass-xml")));
        QCOMPARE(w.previews.size(), 1);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note"}));
        QCOMPARE(w.document.Session().UndoName(), undoBefore);
        QCOMPARE(w.prompts.log.size(), 1);  // the file dialog only: no report of an import
    }

    // The content decides: this program's own lines go the way of their own entry, without a
    // preview; a KeePass database is refused with what to do instead.
    void anySupportedFileTellsTheFormat() {
        Handlers w;
        // The content is this program's own comma-separated lines, whatever the file is called, so
        // it goes the way of the comma import with no preview.
        w.prompts.files << w.Write("lines.txt", "Bank,ann,pw\n");
        w.Run(ID_IMPORT_ANY_FORMAT);
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Bank"}));
        QVERIFY(w.previews.isEmpty());

        // The explicit length of 12 covers the eight leading bytes and "rest".
        w.prompts.files << w.Write("db.kdbx",
                                   QByteArray("\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5rest", 12));
        w.Run(ID_IMPORT_ANY_FORMAT);
        // The refusal is a stop message that names the format found, and the tree is left as it
        // was.
        QVERIFY2(w.prompts.log.last().startsWith("stop: Nothing was imported") &&
                     w.prompts.log.last().contains("KeePass database"),
                 qPrintable(w.prompts.log.last()));
        QCOMPARE(Titles(w.root), (QStringList{"Mail", "note", "Bank"}));
    }

    void failuresAreReportedAndItemsAreNoTarget() {
        Handlers w;
        // The file does not exist in the temporary directory, so reading fails.
        w.prompts.files << w.dir.filePath("missing.csv");
        w.Run(ID_IMPORT_COMMA);
        QVERIFY(w.prompts.log.last().startsWith("stop: Nothing was imported"));
        QCOMPARE(w.root->childCount(), 2u);

        // With an item selected instead of the root, there is nowhere to import into.
        w.panes.SelectNode(w.item);
        for (int id : std::initializer_list<int>{
                 ID_IMPORT_QUILLOCK, ID_IMPORT_COMMA, ID_IMPORT_TAB, ID_IMPORT_ANY_FORMAT,
                 ImportCommandOf(*FormatTable::Find("keepass-xml"))})
            QVERIFY(!w.router.IsEnabled(id));
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(ImportCommandsTest)
#include "ImportCommandsTest.moc"
