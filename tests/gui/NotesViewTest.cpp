// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLineEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

#include "dialogs/Prompts.h"
#include "store/RecordTree.h"
#include "support/DocumentTestSupport.h"
#include "store/TreeNode.h"
#include "support/DialogTestSupport.h"
#include "views/CNotesView.h"

using namespace quillock;
using quillock::testing::RecordingPrompts;
using quillock::testing::WriteCounter;
using quillock::testing::EditRecord;
using quillock::testing::Insert;
using quillock::testing::Remove;

namespace {

PasswordNode Record(const char* title, NodeKind kind, const char* notes) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.notes = notes;
    return r;
}

// A category with two items, the notes pane and another pane to move the focus to.
struct Fixture {
    RecordingPrompts prompts;
    FileSession session;
    const RecordTree& tree = session.Tree();
    TreeNode* root = Insert(session, nullptr, TVI_LAST, Record("Vault", NodeKind::Root, ""));
    TreeNode* bank = Insert(session, root, TVI_LAST, Record("Bank", NodeKind::Category, ""));
    TreeNode* first = Insert(session, bank, TVI_LAST, Record("First", NodeKind::Item, "old\r\nnotes"));
    TreeNode* second = Insert(session, bank, TVI_LAST, Record("Second", NodeKind::Item, "second"));
    QWidget window;
    CNotesView* notes = nullptr;
    QLineEdit* elsewhere = nullptr;

    Fixture() {
        auto* layout = new QVBoxLayout(&window);
        notes = new CNotesView(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(notes);
        layout->addWidget(elsewhere);
        notes->SetTree(&session);
        notes->SetPrompts(&prompts);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QFAIL("the test window did not become active");
    }

    // Types at the end of the pane, with Return for a line break.
    void Type(const QString& text) {
        notes->setFocus();
        notes->moveCursor(QTextCursor::End);
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(notes, Qt::Key_Return);
            notes->insertPlainText(lines[i]);
        }
    }
};

}  // namespace

class NotesViewTest : public QObject {
    Q_OBJECT
  private slots:
    void aLongLineShowsInBlocksOfItsOwnAndGoesBackAsItWas() {
        Fixture f;
        // A megabyte without a blank or a break between two short lines, as one long CSV line
        // imports.
        const std::string longLine(std::size_t{1} << 20, 'x');
        const std::string notes = "first\r\n" + longLine + "y\r\nlast";
        EditRecord(f.session, f.second, [&](PasswordNode& r) { r.notes = notes; });
        f.notes->LoadNotes(f.second);
        QCoreApplication::processEvents();
        // No block holds the line whole: the pane lays out what it shows, not the megabyte.
        int longest = 0;
        for (QTextBlock b = f.notes->document()->begin(); b.isValid(); b = b.next())
            longest = std::max(longest, b.length() - 1);
        QCOMPARE(longest, CNotesView::kMaxBlockLength);
        QVERIFY(f.notes->document()->blockCount() > 256);

        // An edit at its end stores the line whole, with its real breaks only.
        f.notes->setFocus();
        QTextCursor cursor(
            f.notes->document()->findBlockByNumber(f.notes->document()->blockCount() - 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        f.notes->setTextCursor(cursor);
        f.notes->insertPlainText("!");
        f.notes->StoreNotes();
        QCOMPARE(f.second->record().notes, "first\r\n" + longLine + "y!\r\nlast");

        // Return typed inside the long line breaks it there, and only there.
        cursor = f.notes->textCursor();
        cursor.setPosition(static_cast<int>(std::string("first\n").size()) + 10);
        f.notes->setTextCursor(cursor);
        QTest::keyClick(f.notes, Qt::Key_Return);
        f.notes->StoreNotes();
        QCOMPARE(f.second->record().notes, "first\r\n" + longLine.substr(0, 10) + "\r\n" +
                                               longLine.substr(10) + "y!\r\nlast");
    }

    void loadShowsTheRecordsNotes() {
        Fixture f;
        f.notes->LoadNotes(f.first);
        QCOMPARE(f.notes->toPlainText(), QString("old\nnotes"));
        QCOMPARE(f.notes->LoadedNode(), f.first);
        QVERIFY(!f.notes->textCursor().hasSelection());
    }

    void storedWhenThePaneLosesTheFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("one line") << " added" << QByteArray("old\r\nnotes added");
        QTest::newRow("line breaks are stored as CR LF")
            << "\nthird\nfourth" << QByteArray("old\r\nnotes\r\nthird\r\nfourth");
        QTest::newRow("code page characters") << QString::fromUtf8(" caf\u00e9 \u20ac\u00a0")
                                              << QByteArray("old\r\nnotes caf\xe9 \x80\xa0");
    }
    void storedWhenThePaneLosesTheFocus() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        Fixture f;
        f.notes->LoadNotes(f.first);
        f.Type(typed);
        QCOMPARE(f.first->record().notes, std::string("old\r\nnotes"));  // typing stores nothing
        f.elsewhere->setFocus();
        QCOMPARE(QByteArray::fromStdString(f.first->record().notes), stored);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void untouchedNotesAreNotWritten() {
        // 0x81 means nothing in Windows-1252: the pane cannot show it, so it must not write
        // what it shows back over it.
        Fixture f;
        EditRecord(f.session, f.first, [](PasswordNode& r) { r.notes = "a\x81z\r\nline"; });
        WriteCounter counter;
        f.tree.AddListener(&counter);
        f.notes->LoadNotes(f.first);
        f.notes->setFocus();
        f.elsewhere->setFocus();
        f.notes->StoreNotes();
        f.notes->LoadNotes(f.second);
        f.tree.RemoveListener(&counter);
        QCOMPARE(counter.writes, 0);
        QCOMPARE(f.first->record().notes, std::string("a\x81z\r\nline"));
    }

    void loadingAnotherRecordStoresTheTypedNotesFirst() {
        Fixture f;
        f.notes->LoadNotes(f.first);
        f.Type("!");
        f.notes->LoadNotes(f.second);
        QCOMPARE(f.first->record().notes, std::string("old\r\nnotes!"));
        QCOMPARE(f.notes->toPlainText(), QString("second"));
        f.notes->LoadNotes(f.first);
        QCOMPARE(f.notes->toPlainText(), QString("old\nnotes!"));
    }

    // Without a record the pane takes no typing, so nothing typed is thrown away later: at the
    // start, after the selection went, and after the shown record was removed.
    void withoutARecordThePaneIsReadOnly() {
        Fixture f;
        QVERIFY(f.notes->isReadOnly());
        f.notes->LoadNotes(f.first);
        QVERIFY(!f.notes->isReadOnly());
        f.notes->LoadNotes(nullptr);
        QVERIFY(f.notes->isReadOnly());
        QCOMPARE(f.notes->toPlainText(), QString("old\nnotes"));
        f.notes->setFocus();
        QTest::keyClicks(f.notes, " more");
        QCOMPARE(f.notes->toPlainText(), QString("old\nnotes"));
        f.elsewhere->setFocus();
        f.notes->StoreNotes();
        QCOMPARE(f.first->record().notes, std::string("old\r\nnotes"));
        f.notes->LoadNotes(f.first);
        Remove(f.session, f.first);
        QVERIFY(f.notes->isReadOnly());
    }

    void unstorableCharacterIsRefusedOnce() {
        Fixture f;
        f.notes->LoadNotes(f.first);
        f.Type(QString::fromUtf8(" \u2713"));
        f.elsewhere->setFocus();
        // The window stores again before the selection moves: still one message.
        f.notes->StoreNotes();
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages.first().contains("Notes"));
        QCOMPARE(f.first->record().notes, std::string("old\r\nnotes"));
        // Once the character is gone the text is stored.
        f.notes->setFocus();
        QTest::keyClick(f.notes, Qt::Key_Backspace);
        f.elsewhere->setFocus();
        QCOMPARE(f.first->record().notes, std::string("old\r\nnotes "));
    }

    void notesOfARemovedRecordAreNeverWritten_data() {
        QTest::addColumn<QString>("removal");
        QTest::newRow("the record") << "record";
        QTest::newRow("its category") << "category";
        QTest::newRow("the whole tree") << "clear";
    }
    void notesOfARemovedRecordAreNeverWritten() {
        QFETCH(QString, removal);
        Fixture f;
        f.notes->LoadNotes(f.first);
        f.Type(" typed");
        WriteCounter counter;
        f.tree.AddListener(&counter);
        if (removal == "record")
            Remove(f.session, f.first);
        else if (removal == "category")
            Remove(f.session, f.bank);
        else
            f.session.Close();
        f.elsewhere->setFocus();
        f.notes->StoreNotes();
        f.tree.RemoveListener(&counter);
        QCOMPARE(counter.writes, 0);
        QVERIFY(f.notes->LoadedNode() == nullptr);
        QVERIFY(f.notes->toPlainText().isEmpty());
    }

    void notesWrittenElsewhereAreShown() {
        Fixture f;
        f.notes->LoadNotes(f.first);
        EditRecord(f.session, f.first, [](PasswordNode& r) { r.notes = "from find"; });
        QCOMPARE(f.notes->toPlainText(), QString("from find"));
        // Typing in progress is not thrown away by a change from elsewhere.
        f.Type("!");
        EditRecord(f.session, f.first, [](PasswordNode& r) { r.notes = "again"; });
        QCOMPARE(f.notes->toPlainText(), QString("from find!"));
        f.notes->StoreNotes();
        QCOMPARE(f.first->record().notes, std::string("from find!"));
    }
};

QTEST_MAIN(NotesViewTest)
#include "NotesViewTest.moc"
