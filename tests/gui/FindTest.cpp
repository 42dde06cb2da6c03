// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <string>

#include "commands/CommandIds.h"
#include "dialogs/CFindDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CaptionBar.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/TreeText.h"
#include "views/CInPlaceEdit.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"
#include "widgets/CGuiButton.h"
#include "widgets/CGuiMiniTool.h"
#include "widgets/CGuiToolButton.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// The message the dialog shows when a Find Next reaches the end of the walk without another match.
// Test rows compare it word for word.
const QString kFinished = "Quillock has finished searching the document";

// Builds the match message. Callers pass the field name exactly as the dialog writes it, including
// the trailing blank in "Custom Field 3 ".
QString FoundIn(const QString& field) {
    return "The Search String is found in the \"" + field + "\".";
}

// What the user sees after a Find Next: the selected record, the dialog's message, the field
// list's marked row and the text selected in the notes pane.
QString Seen(const QString& title, const QString& message, int row, const QString& notes = {}) {
    // Two-string arg fills %1 and %2, then row and notes fill %3 and %4. For example, Seen("Shop",
    // FoundIn("Title"), 3) gives "Shop | The Search String is found in the \"Title\". | row 3 |
    // notes []". A row of -1 means no field row is marked.
    return QString("%1 | %2 | row %3 | notes [%4]").arg(title, message).arg(row).arg(notes);
}

// The main window with an open file holding
//   Home (root)
//     Home Web (category; its third custom field holds "Zeta names")
//       Alpha Mail (notes "first alpha", a line break, "then ALPHA again")
//       Shop (third custom field "zeta shop")
//     Bank (type "Savings", notes "beta lives here")
// with the root selected.
struct Window {
    // Declared first, so the folder holding find.qlk is created before the document and frame and
    // destroyed after them.
    QTemporaryDir dir;
    PasswordDocument document;
    // Constructed from the document, which must therefore be declared above it.
    CMainFrame frame{document};
    // Maps each title to its inserted node, so actions such as "select:Home Web" can find it. The
    // fixture's titles are all different, because a repeated title would overwrite the earlier
    // entry.
    std::map<QString, TreeNode*> node;

    explicit Window(bool withRecords = true) {
        // The frame's prompts are swapped for ScriptedPrompts before the file is opened or any
        // command can ask the user anything.
        frame.SetPrompts(std::make_unique<ScriptedPrompts>());
        OpenEmptyFile(document, dir.filePath("find.qlk"));
        // With false, the opened file stays without records and nothing is selected. The
        // empty-file case in blankTextAndAnEmptyFileChangeNothing relies on this.
        if (withRecords) {
            // The root is inserted with a null parent, and every other record hangs below it.
            TreeNode* root = Add(nullptr, "Home", NodeKind::Root);
            TreeNode* web = Add(root, "Home Web", NodeKind::Category,
                                [](PasswordNode& r) { r.customFields[2] = "Zeta names"; });
            Add(web, "Alpha Mail", NodeKind::Item,
                [](PasswordNode& r) { r.notes = "first alpha\r\nthen ALPHA again"; });
            Add(web, "Shop", NodeKind::Item,
                [](PasswordNode& r) { r.customFields[2] = "zeta shop"; });
            Add(root, "Bank", NodeKind::Item, [](PasswordNode& r) {
                r.type = "Savings";
                r.notes = "beta lives here";
            });
            // The root is selected, so each search walk starts at the top of the tree.
            frame.GetTreeView()->SelectNode(root);
        }
        // The window is shown at a fixed size so the views lay out;
        // theWalkOpensTheCategoriesItPasses checks that a tree row has a valid visual rect.
        frame.resize(1000, 700);
        frame.show();
    }

    // Fill defaults to a function-pointer type so that the captureless default lambda converts to
    // it. A caller's own lambda is deduced as Fill instead.
    template <typename Fill = void (*)(PasswordNode&)>
    TreeNode* Add(
        TreeNode* parent, const char* title, NodeKind kind, Fill fill = [](PasswordNode&) {}) {
        PasswordNode record;
        record.title = title;
        record.kind = kind;
        fill(record);
        // The record is built in full before InsertNode, and the returned node is remembered under
        // its title.
        return node[title] = InsertNode(document.Session(), parent, record);
    }

    QLineEdit* FindBox() const { return frame.GetCaptionBar()->findEdit(); }
    // Types `text` into the find box and presses Enter there.
    void EnterInFindBox(const QString& text) {
        // Clearing first keeps text from an earlier call from being prefixed to the new one.
        FindBox()->clear();
        QTest::keyClicks(FindBox(), text);
        QTest::keyClick(FindBox(), Qt::Key_Return);
    }
    // The dialog, once the find box has made it.
    CFindDlg* Dialog() const { return frame.GetTreeView()->findChild<CFindDlg*>(); }
    // Finds a radio button by object name, such as "startOfDocument" or "currentSelection".
    QRadioButton* Option(const char* name) const {
        return Dialog()->findChild<QRadioButton*>(name);
    }
    void FindNext() { Dialog()->FindNextButton()->click(); }

    TreeNode* Selected() const { return frame.GetTreeView()->SelectedNode(); }
    // Reads the four things in the same format as the free Seen, so a step check is a plain string
    // compare. The :: qualifier is needed because this member hides the free function.
    QString Seen() const {
        return ::Seen(Title(Selected()), Dialog()->Message(), frame.GetListView()->SelectionMark(),
                      frame.GetNotesView()->textCursor().selectedText());
    }
};

}  // namespace

// Every slot builds its own Window, so no document, selection or dialog state carries from one
// test to the next.
class FindTest : public QObject {
    Q_OBJECT

  private slots:
    // Each action is "next" (the Find Next button), "enter" (Enter in the dialog), "start"
    // ("Start of the Document", then Find Next) or "select:<title>" (the user selects a record);
    // each search action is followed by one entry of `seen`.
    void findNextStepsThroughTheMatches_data() {
        QTest::addColumn<QString>("typed");
        // Whether the dialog's searchNotes box is checked before the first search.
        QTest::addColumn<bool>("notes");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("seen");

        // The blanks are kept in the dialog, yet "Alpha Mail" still matches, so the search trims
        // the text and ignores case. The notes then yield "alpha" and "ALPHA" in order, and the
        // fourth search finishes with no row marked.
        QTest::newRow("blanks around the text; title, then each notes occurrence")
            << "  ALPHA  " << true << QStringList{"next", "enter", "next", "next"}
            << QStringList{Seen("Alpha Mail", FoundIn("Title"), 3),
                           Seen("Alpha Mail", FoundIn("Notes"), -1, "alpha"),
                           Seen("Alpha Mail", FoundIn("Notes"), -1, "ALPHA"),
                           Seen("Alpha Mail", kFinished, -1)};
        // "beta" appears only in Bank's notes, so with the box off the walk finds nothing and the
        // root stays selected.
        QTest::newRow("notes are not searched without the box")
            << "beta" << false << QStringList{"next"} << QStringList{Seen("Home", kFinished, -1)};
        // The same field sits at row 6 in a category's field list and at row 11 in an item's.
        // After the last match, the finishing search leaves Shop selected and row 11 still marked.
        QTest::newRow("third custom field: row 6 on a category, row 11 on an item")
            << "zeta" << false << QStringList{"next", "next", "next"}
            << QStringList{Seen("Home Web", FoundIn("Custom Field 3 "), 6),
                           Seen("Shop", FoundIn("Custom Field 3 "), 11),
                           Seen("Shop", kFinished, 11)};
        QTest::newRow("a match in the type marks the Type row")
            << "savings" << true << QStringList{"next"}
            << QStringList{Seen("Bank", FoundIn("Type"), 8)};
        // Six actions but five entries, since the select action searches nothing. Reselecting Home
        // Web after the end does not find its own field again; the walk goes on to Shop.
        QTest::newRow("after the end, the selected record's fields are skipped")
            << "zeta" << false
            << QStringList{"next", "next", "next", "select:Home Web", "next", "next"}
            << QStringList{
                   Seen("Home Web", FoundIn("Custom Field 3 "), 6),
                   Seen("Shop", FoundIn("Custom Field 3 "), 11), Seen("Shop", kFinished, 11),
                   Seen("Shop", FoundIn("Custom Field 3 "), 11), Seen("Shop", kFinished, 11)};
        // "home" matches the titles Home and Home Web. After "start", the search lands on Home Web
        // rather than Home, and the next search finishes.
        QTest::newRow("start of the document keeps the field cursor of the last match")
            << "home" << false << QStringList{"next", "next", "start", "next"}
            << QStringList{Seen("Home", FoundIn("Title"), 3), Seen("Home Web", FoundIn("Title"), 3),
                           Seen("Home Web", FoundIn("Title"), 3), Seen("Home Web", kFinished, 3)};
    }
    void findNextStepsThroughTheMatches() {
        QFETCH(QString, typed);
        QFETCH(bool, notes);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, seen);

        Window w;
        w.EnterInFindBox(typed);
        QVERIFY(w.Dialog() != nullptr);
        QVERIFY(w.Dialog()->isVisible());
        QCOMPARE(w.Dialog()->FindText(), typed);
        QCOMPARE(w.Dialog()->Message(), QString());
        w.Dialog()->findChild<QCheckBox*>("searchNotes")->setChecked(notes);

        QStringList actual;
        for (const QString& action : actions) {
            // A select action only changes the selection and adds no entry to actual, which is why
            // seen can be shorter than actions.
            if (action.startsWith("select:")) {
                w.frame.GetTreeView()->SelectNode(w.node.at(action.mid(7)));
                continue;
            }
            // There is no else here: after clicking the option, control falls to the if/else
            // below, so "start" also runs a Find Next.
            if (action == "start")
                w.Option("startOfDocument")->click();
            // Enter in the dialog's findText field must act as the Find Next button.
            if (action == "enter")
                QTest::keyClick(w.Dialog()->findChild<QLineEdit*>("findText"), Qt::Key_Return);
            else
                w.FindNext();
            actual << w.Seen();
            // Every Find Next leaves the dialog set to go on from the match.
            QVERIFY(w.Option("currentSelection")->isChecked());
            QVERIFY(w.Dialog()->isVisible());
        }
        // The whole list is compared at once, so a mismatch prints every step of the row.
        QCOMPARE(actual, seen);
    }

    // Every category is collapsed first, then a text found nowhere makes the walk visit the whole
    // tree.
    void theWalkOpensTheCategoriesItPasses() {
        Window w;
        CPasswordTreeView* tree = w.frame.GetTreeView();
        tree->CollapseAllNodes();
        w.EnterInFindBox("nowhere");
        w.FindNext();
        // An unsuccessful walk leaves the root selected and no row marked.
        QCOMPARE(w.Seen(), Seen("Home", kFinished, -1));
        for (const char* category : {"Home", "Home Web"})
            QVERIFY(tree->isExpanded(tree->TreeModel()->IndexFromNode(w.node.at(category))));
        // Shop sits two levels down under Home Web. A valid rect means the walk left it on screen,
        // not just in the model.
        QVERIFY(tree->visualRect(tree->TreeModel()->IndexFromNode(w.node.at("Shop"))).isValid());
    }

    // Two searches stop on Shop, after the Home Web match.
    void cancelEndsTheMarkingAndTheFindBoxStartsOver() {
        Window w;
        w.EnterInFindBox("zeta");
        w.FindNext();
        w.FindNext();
        QCOMPARE(w.Seen(), Seen("Shop", FoundIn("Custom Field 3 "), 11));

        QTest::keyClick(w.Dialog(), Qt::Key_Escape);
        QVERIFY(!w.Dialog()->isVisible());
        // No refill marks the found field any more.
        w.frame.GetTreeView()->SelectNode(w.node.at("Home Web"));
        QCOMPARE(w.frame.GetListView()->SelectionMark(), -1);

        // The pointer is saved so that reopening from the find box can be checked to reuse this
        // same dialog.
        CFindDlg* dialog = w.Dialog();
        w.EnterInFindBox("Zeta");
        QCOMPARE(w.Dialog(), dialog);  // the same dialog, shown again
        QVERIFY(w.Dialog()->isVisible());
        QCOMPARE(w.Dialog()->FindText(), QString("Zeta"));
        QCOMPARE(w.Dialog()->Message(), QString());
        // The cursor starts over: the selected category's own field is found again.
        w.FindNext();
        QCOMPARE(w.Seen(), Seen("Home Web", FoundIn("Custom Field 3 "), 6));

        // The Cancel button hides the dialog just as Escape did.
        w.Dialog()->CancelButton()->click();
        QVERIFY(!w.Dialog()->isVisible());
    }

    // A search on "zeta" first moves to Home Web and marks row 6.
    void blankTextAndAnEmptyFileChangeNothing() {
        Window w;
        w.EnterInFindBox("zeta");
        w.FindNext();
        // Blanks and a tab count as empty text after trimming.
        w.Dialog()->SetFindText(" \t ");
        w.FindNext();
        // The blank search only sets the message; the selection and the row 6 mark from the
        // previous match stay.
        QCOMPARE(w.Seen(), Seen("Home Web", "Please enter a valid search string.", 6));
        w.Dialog()->SetFindText("zeta");
        w.FindNext();  // goes on from the last match
        QCOMPARE(w.Seen(), Seen("Shop", FoundIn("Custom Field 3 "), 11));

        // A window with no records gets its own message, and the selection stays empty.
        Window empty(false);
        empty.EnterInFindBox("zeta");
        empty.FindNext();
        QCOMPARE(empty.Seen(), Seen("<none>", "No Records found in the Quillock", -1));
    }

    void whatIsBeingTypedIsSearched() {
        Window w;
        CPasswordListView* list = w.frame.GetListView();
        // Selects a record and starts editing row 0 of its field list, then sets the editor's text
        // without committing it. The assertions below show that row 0 holds the title.
        const auto typeTitle = [&](const char* record, const char* title) {
            w.frame.GetTreeView()->SelectNode(w.node.at(record));
            list->BeginEditRow(0);
            QVERIFY(list->InPlaceEdit() != nullptr);
            list->InPlaceEdit()->setText(title);
        };

        // The Go button ends the list's editing before it opens the dialog.
        typeTitle("Bank", "Typed Bank");
        w.FindBox()->setText(" typed");
        CGuiToolButton* go = w.frame.GetCaptionBar()->findTool()->GetButton(cmd::ID_FIND_GO);
        QCOMPARE(go->caption(), QString("Go   "));
        QCOMPARE(go->toolTip(), QString("Click to begin Search   "));
        go->click();
        // The editor is gone and its text has become Bank's title, so Go committed the edit before
        // searching.
        QVERIFY(list->InPlaceEdit() == nullptr);
        QCOMPARE(Title(w.node.at("Bank")), QString("Typed Bank"));
        QCOMPARE(w.Dialog()->FindText(), QString(" typed"));

        // Find Next stores the notes and the field being typed before it searches them.
        w.Dialog()->findChild<QCheckBox*>("searchNotes")->setChecked(true);
        w.frame.GetTreeView()->SelectNode(w.node.at("Alpha Mail"));
        // Typing goes into the notes view without leaving it, and the following match selects
        // "typed" in those notes.
        QTest::keyClicks(w.frame.GetNotesView(), "typed ");
        w.FindNext();
        QCOMPARE(w.Seen(), Seen("Alpha Mail", FoundIn("Notes"), -1, "typed"));
        // The title edit is left open here, so Find Next itself must store "Typed Shop" before the
        // walk reaches it.
        typeTitle("Shop", "Typed Shop");
        w.FindNext();
        QCOMPARE(w.Seen(), Seen("Typed Shop", FoundIn("Title"), 3));
        w.FindNext();
        // The last search finds Bank through the title committed by the Go button.
        QCOMPARE(w.Seen(), Seen("Typed Bank", FoundIn("Title"), 3));
    }

    void ctrlFGoesToTheFindBox() {
        Window w;
        // The frame must be the active window before the Find shortcut reaches it.
        QApplication::setActiveWindow(&w.frame);
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        w.frame.GetTreeView()->setFocus();
        // The box holds text beforehand, so the check can show that Ctrl+F selects it for
        // overwriting.
        w.FindBox()->setText("old");
        QTest::keySequence(&w.frame, QKeySequence::Find);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.FindBox()));
        QCOMPARE(w.FindBox()->selectedText(), QString("old"));
    }
};

QTEST_MAIN(FindTest)
#include "FindTest.moc"
