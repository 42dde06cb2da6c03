// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include <utility>
#include <vector>

#include "commands/CommandIds.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/AutoSave.h"
#include "frame/CMainFrame.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/ScriptedWindow.h"
#include "support/TreeText.h"
#include "views/CInPlaceEdit.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// The wait for an automatic save is twenty times the save delay, so a slow machine still finishes
// well inside the timeout of the QTRY checks below.
constexpr int kSaveWaitMs = 20 * AutoSave::kDelayMs;

// Every record of a tree in document order, with its depth: two trees hold the same records
// in the same places exactly when these are equal.
using Snapshot = std::vector<std::pair<int, PasswordNode>>;

// Walks the siblings in a loop and recurses into each node's first child one level deeper, which
// gives document order: the sample yields (0,Root) (1,Mail) (2,bank) (2,shop) (1,mail) (1,notes).
void Collect(const TreeNode* node, int depth, Snapshot& out) {
    for (; node != nullptr; node = node->nextSibling()) {
        out.emplace_back(depth, node->record());
        if (node->childCount() > 0)
            Collect(node->child(0), depth + 1, out);
    }
}

// Starts at depth 0 from the first root; an empty tree gives an empty snapshot because the sibling
// loop stops at null at once.
Snapshot Records(const RecordTree& tree) {
    Snapshot out;
    Collect(tree.FirstRoot(), 0, out);
    return out;
}

// The records of the file at `path` as the store reads them, without any window.
Snapshot RecordsOnDisk(const QString& path) {
    // The settings callback accepts whatever the file holds, so the read never stops to ask
    // anything.
    RecordTree tree;
    FileSettings settings;
    ReadPasswordFile(QFile::encodeName(path).toStdString(), tree, settings,
                     [](const FileSettings&) { return true; });
    return Records(tree);
}

// The root's own title comes first, which is why callers either expect "Root" at the front or drop
// it with mid(1).
QStringList TitlesOnDisk(const QString& path) {
    QStringList titles;
    for (const auto& [depth, record] : RecordsOnDisk(path))
        titles << QString::fromStdString(record.title);
    return titles;
}

// A file that cannot be opened yields an empty array, so tests check that a baseline is non-empty
// before comparing bytes against it.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every field is filled, including CRLF notes and an empty custom field between others, so a
// byte-for-byte comparison after an undo covers each field's round trip.
PasswordNode FullItem(const char* title) {
    PasswordNode r = Node(title, NodeKind::Item);
    r.userName = std::string(title) + "-user";
    r.password = "pw-" + std::string(title);
    r.hintQuestion = "pet?";
    r.hintAnswer = "cat";
    r.type = "web";
    r.notes = "line one\r\nline two";
    r.customFields = {"a", "b", "", "d"};
    return r;
}

// A legacy file: Root { Mail { bank, shop }, mail item, notes item }, password "pw".
void WriteSample(const QString& path) {
    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, Node("Root", NodeKind::Root));
    PasswordNode mail = Node("Mail", NodeKind::Category);
    mail.customFields = {"PIN", "Account", "", ""};
    TreeNode* category = InsertNode(tree, root, mail);
    InsertNode(tree, category, FullItem("bank"));
    InsertNode(tree, category, FullItem("shop"));
    InsertNode(tree, root, FullItem("mail"));
    InsertNode(tree, root, FullItem("notes"));
    // The tests open this file by answering the password prompt with "pw".
    FileSettings settings = FileSettings::NewFile("pw", "Colour?", "blue");
    WritePasswordFile(QFile::encodeName(path).toStdString(), tree, settings);
}

}  // namespace

// The window, document, settings, prompts, driver and temporary folder used here (m_frame, m_doc,
// m_settings, m_prompts, m_driver, m_dir) come from ScriptedWindow; init and cleanup build and
// tear them down around each test.
class UndoTest : public QObject, ScriptedWindow<ScriptedPrompts> {
    Q_OBJECT

    QString m_file;

    // The sample file opened in a shown, active window, saving after every change as chosen.
    void OpenSample(bool autoSave, const QString& folder = QString()) {
        // A subfolder lets the failed-save test delete the whole folder the file lives in.
        if (!folder.isEmpty())
            QVERIFY(QDir(m_dir.path()).mkpath(folder));
        m_file = Path(folder.isEmpty() ? "safe.qlk" : folder + "/safe.qlk");
        WriteSample(m_file);
        m_settings->SetAutoSave(autoSave);
        m_settings->SetHideLegacyNotice(true);
        // The frame is shown before the file opens, so the password prompt and the later
        // keystrokes have a real window.
        m_frame->show();
        Open(m_file, {"pw"});
        QVERIFY(m_doc->IsOpen());
        // The password prompt had the keyboard; the keys of these tests go to the window.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        // A freshly opened file must be unmodified; every later isWindowModified check measures
        // against this.
        QVERIFY(!m_frame->isWindowModified());
    }

    TreeNode* Root() const { return m_doc->Tree().FirstRoot(); }
    // In the sample, index 0 is "Mail", 1 is "mail" and 2 is "notes", until a test moves them.
    TreeNode* Child(int index) const { return Root()->child(static_cast<std::size_t>(index)); }
    QAction* Action(int id) const { return m_frame->CommandAction(id); }

    // The Edit menu's entry of a command, as the user finds it there.
    QAction* EditMenuAction(int id) const {
        // Finds the top-level menu whose text reads "Edit" once '&' is removed, then the entry
        // whose data holds the command id; this checks what the menu shows, while Action goes to
        // the frame's command table directly.
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->text().remove('&') != "Edit" || top->menu() == nullptr)
                continue;
            for (QAction* entry : top->menu()->actions()) {
                if (entry->data().toInt() == id)
                    return entry;
            }
        }
        // Null when there is no Edit menu or no entry carries that id.
        return nullptr;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the focused widget as a real keypress would, falling back to the frame when
        // nothing has focus, so shortcuts and the in-place editor receive them.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_frame.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // The messages that told of a failed automatic save.
    int AutoSaveReports() const {
        // Counts the prompt log lines that start with "stop: " and mention "automatically"; other
        // messages are not counted.
        int count = 0;
        for (const QString& line : m_prompts->log)
            count += line.startsWith("stop: ") && line.contains("automatically") ? 1 : 0;
        return count;
    }

  private slots:
    void init() { StartWindow(); }
    // StopWindow must succeed, so a test that leaves a prompt or dialog unanswered fails here.
    void cleanup() { QVERIFY(StopWindow()); }

    void deleteByKeyThenUndoAndSaveWritesTheSameBytes() {
        OpenSample(false);
        const QByteArray before = Bytes(m_file);
        QVERIFY(!before.isEmpty());

        m_frame->GetTreeView()->SelectNode(Child(1));  // "mail"
        m_frame->GetTreeView()->setFocus();
        // The answer is queued before the key press, because the confirmation is asked while the
        // Delete key is handled.
        m_prompts->yes << true;
        Key(Qt::Key_Delete);
        QVERIFY(m_prompts->log.contains("ask: Are you sure want to Delete the selected item?"));
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes"}));
        QVERIFY(m_frame->isWindowModified());

        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "mail", "notes"}));
        Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!m_frame->isWindowModified());
        // Undoing the delete and saving writes exactly the bytes of the original file, so the
        // deleted record came back with every field and in its old place.
        QCOMPARE(Bytes(m_file), before);
    }

    void importIsTakenBackWholeAndComesBackOnRedo() {
        OpenSample(false);
        const Snapshot before = Records(m_doc->Tree());
        const QString csv = Path("in.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three rows with both CRLF and LF line ends, a quoted field holding a comma, and rows
        // shorter than the first.
        file.write("Bank,ann,pw1,Q?,A,\"notes, quoted\"\r\nShop,bob\nForum,carl,pw3\n");
        file.close();

        // With "Mail" selected the imported records land under it, after its existing "bank" and
        // "shop".
        m_frame->GetTreeView()->SelectNode(Child(0));  // into "Mail"
        m_prompts->files << csv;
        m_frame->OnCommand(ID_IMPORT_COMMA);
        QCOMPARE(Titles(Child(0)), (QStringList{"bank", "shop", "Bank", "Shop", "Forum"}));
        const Snapshot imported = Records(m_doc->Tree());

        QAction* undo = EditMenuAction(ID_EDIT_UNDO);
        QVERIFY(undo != nullptr);
        QCOMPARE(undo->text(), QString("&Undo Import"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        // A single undo removes all three imported records, and the window is unmodified again
        // because the journal is back at the last save.
        QVERIFY(Records(m_doc->Tree()) == before);
        QVERIFY(!m_frame->isWindowModified());

        QAction* redo = EditMenuAction(ID_EDIT_REDO);
        QVERIFY(redo != nullptr);
        QCOMPARE(redo->text(), QString("&Redo Import"));
        redo->trigger();
        // Redo restores the import with the same records in the same places, not just the same
        // titles.
        QVERIFY(Records(m_doc->Tree()) == imported);
        QCOMPARE(Titles(Child(0)), (QStringList{"bank", "shop", "Bank", "Shop", "Forum"}));
    }

    // The menu follows the journal: names, enabling, and the unsaved mark against the last save.
    void undoAndRedoFollowTheJournalAndTheSavedState() {
        OpenSample(false);
        QAction* undo = Action(ID_EDIT_UNDO);
        QAction* redo = Action(ID_EDIT_REDO);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->text(), QString("&Undo"));
        // "[*]" is Qt's placeholder for the unsaved mark in the window title.
        QCOMPARE(m_frame->windowTitle(), QString("[*]safe.qlk - Quillock"));

        m_frame->GetTreeView()->SelectNode(Child(2));  // "notes"
        // Moving "notes" up swaps it with "mail".
        m_frame->OnCommand(ID_MOVE_UP);
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes", "mail"}));
        QCOMPARE(undo->text(), QString("&Undo Move Up"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QVERIFY(m_frame->isWindowModified());

        Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!m_frame->isWindowModified());
        QCOMPARE(m_frame->statusBar()->currentMessage(), QString("Saved"));
        // The file on disk now holds the moved order: Root, then Mail with its two items, then
        // notes and mail.
        QCOMPARE(TitlesOnDisk(m_file),
                 (QStringList{"Root", "Mail", "bank", "shop", "notes", "mail"}));
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes", "mail"}));

        // Back before the save is a change again; forward to it is not.
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "mail", "notes"}));
        QVERIFY(m_frame->isWindowModified());
        // Undo is disabled because the journal held only the one move.
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo Move Up"));
        QVERIFY(redo->isEnabled());

        Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes", "mail"}));
        // Redo returns to the state that was saved, so the unsaved mark goes away again.
        QVERIFY(!m_frame->isWindowModified());
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // the other Redo key
        // Ctrl+Z then Ctrl+Shift+Z undoes and redoes, ending at the saved order.
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes", "mail"}));

        // A new edit after an undo drops what could be redone.
        Key(Qt::Key_Z, Qt::ControlModifier);
        // After the undo the order is Mail, mail, notes; moving "Mail" down is a new edit that
        // drops the redo entry.
        m_frame->GetTreeView()->SelectNode(Child(0));
        m_frame->OnCommand(ID_MOVE_DOWN);
        QCOMPARE(undo->text(), QString("&Undo Move Down"));
        QVERIFY(!redo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo"));
    }

    void anEditIsOnDiskAfterTheDelayWithoutSave() {
        OpenSample(true);
        m_frame->GetTreeView()->SelectNode(Child(1));
        m_frame->OnCommand(ID_MOVE_DOWN);
        QVERIFY(m_frame->isWindowModified());
        // Moving "mail" (index 1) down gives Mail, notes, mail; mid(1) drops the root title before
        // comparing.
        QTRY_COMPARE_WITH_TIMEOUT(TitlesOnDisk(m_file).mid(1),
                                  (QStringList{"Mail", "bank", "shop", "notes", "mail"}),
                                  kSaveWaitMs);
        QVERIFY(!m_frame->isWindowModified());
        QCOMPARE(m_frame->statusBar()->currentMessage(), QString("Saved"));
    }

    // Add Item opens the title's editor; what it holds goes to disk once it closes, not before.
    void nothingIsSavedWhileAnEditorIsOpen() {
        OpenSample(true);
        const QByteArray before = Bytes(m_file);
        m_frame->GetTreeView()->SelectNode(Root());
        // Adding an item under the root opens an in-place editor on its title in the list view.
        m_frame->OnCommand(ID_ADD_ITEM);
        CInPlaceEdit* editor = m_frame->GetListView()->InPlaceEdit();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Typed title");
        // Three save delays pass with the editor open, yet the file keeps its bytes while the
        // window already shows a change.
        QTest::qWait(3 * AutoSave::kDelayMs);
        QCOMPARE(Bytes(m_file), before);
        QVERIFY(m_frame->isWindowModified());

        QTest::keyClick(editor, Qt::Key_Return);
        // The new item is the root's last child, so once Return closes the editor it is the last
        // record in document order on disk.
        QTRY_COMPARE_WITH_TIMEOUT(TitlesOnDisk(m_file).last(), QString("Typed title"), kSaveWaitMs);
        QVERIFY(!m_frame->isWindowModified());
    }

    // The preference box is the setting: off, edits wait for Save; on again, they go to disk.
    void thePreferenceBoxTurnsAutomaticSavesOffAndOn() {
        OpenSample(true);
        // Registers a handler for the dialog before the command opens it; the handler checks that
        // the box shows the opposite of the wanted state, so each call really flips the setting.
        const auto choose = [this](bool on) {
            m_driver->WhenOpen<CAppPreferenceDlg>([on](CAppPreferenceDlg* d) {
                auto* box = d->findChild<QCheckBox*>("autoSave");
                QVERIFY(box != nullptr);
                QCOMPARE(box->text(), QString("Save after every &change"));
                QCOMPARE(box->isChecked(), !on);
                box->setChecked(on);
                d->accept();
            });
            m_frame->OnCommand(ID_APP_PREFERENCE);
        };
        choose(false);
        QVERIFY(!m_settings->GetAutoSave());
        const QByteArray before = Bytes(m_file);
        // Moving "mail" down gives Mail, notes, mail, which stays unsaved while the setting is
        // off.
        m_frame->GetTreeView()->SelectNode(Child(1));
        m_frame->OnCommand(ID_MOVE_DOWN);
        QTest::qWait(3 * AutoSave::kDelayMs);
        QCOMPARE(Bytes(m_file), before);
        QVERIFY(m_frame->isWindowModified());

        choose(true);
        QVERIFY(m_settings->GetAutoSave());
        m_frame->GetTreeView()->SelectNode(Child(0));
        m_frame->OnCommand(ID_MOVE_DOWN);
        // Moving "Mail" down gives notes, Mail, mail; the one automatic save writes both this move
        // and the earlier unsaved one.
        QTRY_COMPARE_WITH_TIMEOUT(TitlesOnDisk(m_file),
                                  (QStringList{"Root", "notes", "Mail", "bank", "shop", "mail"}),
                                  kSaveWaitMs);
        QVERIFY(!m_frame->isWindowModified());
    }

    void aFailedAutomaticSaveIsToldOnceAndKeepsTheChanges_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("file replaced by another program") << true;
        QTest::newRow("folder gone") << false;
    }
    void aFailedAutomaticSaveIsToldOnceAndKeepsTheChanges() {
        QFETCH(bool, replaced);
        // The file lives in "sub" so the "folder gone" row can remove its whole folder.
        OpenSample(true, "sub");
        const QString folder = QFileInfo(m_file).absolutePath();
        if (replaced) {
            RecordTree other;
            InsertNode(other, nullptr, Node("Theirs", NodeKind::Root));
            // Waiting 20 ms gives the replacing file a later change time than the one the document
            // read, even on a coarse file system.
            QTest::qWait(20);  // a later change time, whatever the file system's resolution
            WritePasswordFile(QFile::encodeName(m_file).toStdString(), other,
                              FileSettings::NewFile("pw", "", ""));
            QVERIFY(m_doc->ChangedOnDisk());
        } else {
            QVERIFY(QDir(folder).removeRecursively());
        }
        // This is the other program's file or, with the folder gone, an empty array; neither may
        // change below.
        const QByteArray onDisk = Bytes(m_file);

        m_frame->GetTreeView()->SelectNode(Child(1));
        m_frame->OnCommand(ID_MOVE_DOWN);
        QTRY_COMPARE_WITH_TIMEOUT(AutoSaveReports(), 1, kSaveWaitMs);
        // The one message names the file that could not be saved.
        QVERIFY(m_prompts->log.last().contains(m_file));
        QVERIFY(m_doc->IsModified());
        QVERIFY(m_frame->isWindowModified());

        // Further edits fail the same way without another message.
        m_frame->OnCommand(ID_MOVE_UP);
        // Moving up then down returns "mail" to the end, as the titles below show, giving two more
        // edits that each try to save.
        m_frame->OnCommand(ID_MOVE_DOWN);
        QTest::qWait(3 * AutoSave::kDelayMs);
        // Still one message: later failures stay silent.
        QCOMPARE(AutoSaveReports(), 1);
        QVERIFY(m_doc->IsModified());
        // The changes stay only in memory, and the file on disk is left as it was.
        QCOMPARE(Bytes(m_file), onDisk);
        QCOMPARE(Titles(Root()), (QStringList{"Mail", "notes", "mail"}));
    }
};

// QTEST_MAIN supplies main, creating the application and running each private slot between init
// and cleanup; the moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
