// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <string>

#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "commands/CommandIds.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/TreeText.h"
#include "views/CInPlaceEdit.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"
#include "views/PasswordTreeModel.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

QString Notes(const TreeNode* node) {
    return node ? QString::fromStdString(node->record().notes) : QStringLiteral("<none>");
}

// A branch as text: "Title(child, child(...))", so a whole subtree compares in one line.
QString Shape(const TreeNode* node) {
    // Recurses into each child; a leaf prints its title alone. Example: Sub with s1 and s2 gives
    // "Sub(s1, s2)", so Mail gives "Mail(m1, m2, Sub(s1, s2))".
    QStringList children;
    for (std::size_t i = 0; i < node->childCount(); ++i)
        children << Shape(node->child(i));
    return children.isEmpty() ? Title(node) : Title(node) + "(" + children.join(", ") + ")";
}

// The main window with an open file (it exists only as a path; nothing is saved) holding
//   Root
//     Mail: m1, m2, Sub (s1, s2)
//     Bank: b1
//     r1
// with the root selected and questions answered by scripted prompts.
struct Window {
    // Root, Mail, m1, m2, Sub, s1, s2, Bank, b1 and r1: the ten records the constructor adds.
    static constexpr std::size_t kRecords = 10;
    // Declared before document and frame, so the temporary directory is created first and removed
    // last.
    QTemporaryDir dir;
    PasswordDocument document;
    // frame is built from document, which is declared above it and so already constructed.
    CMainFrame frame{document};
    // The frame takes ownership of the prompts in the constructor; this pointer is kept only to
    // queue answers and read the log.
    ScriptedPrompts* prompts = nullptr;
    // Records by title; the fixture's titles are unique, and Add overwrites the entry for a
    // repeated title.
    std::map<QString, TreeNode*> node;

    // Without `open` the records are shown with no file open.
    explicit Window(bool withRecords = true, bool open = true) {
        // The prompts are installed before any record exists, so every question a command asks
        // goes to the script.
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        frame.SetPrompts(std::move(scripted));
        // Without open, the records go into a document that has no file path.
        if (open)
            OpenEmptyFile(document, dir.filePath("open.qlk"));
        if (withRecords) {
            TreeNode* root = Add(nullptr, "Root", NodeKind::Root);
            TreeNode* mail = Add(root, "Mail", NodeKind::Category);
            Add(mail, "m1", NodeKind::Item);
            Add(mail, "m2", NodeKind::Item);
            TreeNode* sub = Add(mail, "Sub", NodeKind::Category);
            Add(sub, "s1", NodeKind::Item);
            Add(sub, "s2", NodeKind::Item);
            Add(Add(root, "Bank", NodeKind::Category), "b1", NodeKind::Item);
            Add(root, "r1", NodeKind::Item);
            // Root starts selected, which every test assumes unless it selects something else.
            Select("Root");
        }
        // The field list opens its editor where a click would: it needs a laid-out window.
        frame.resize(1000, 700);
        frame.show();
    }

    TreeNode* Add(TreeNode* parent, const char* title, NodeKind kind) {
        PasswordNode record;
        record.title = title;
        record.kind = kind;
        // The icon follows the kind, the same rule the add commands must keep for new records.
        record.icon = kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
        // Distinct notes per record show whether notes travel with a move or a copy; records made
        // by the add commands start with none.
        record.notes = std::string("notes of ") + title;
        // InsertNode appends to the parent's children, so child indexes follow the order of the
        // Add calls, as the Shape strings show.
        TreeNode* added = InsertNode(document.Session(), parent, record);
        node[title] = added;
        return added;
    }

    // An empty title clears the selection.
    void Select(const QString& title) {
        // node.at throws for a title that was never added, so a mistyped title in test data fails
        // loudly.
        frame.GetTreeView()->SelectNode(title.isEmpty() ? nullptr : node.at(title));
    }
    // The tree view's selection, which the tree commands act on.
    TreeNode* Selected() const { return frame.GetTreeView()->SelectedNode(); }
    bool Expanded(const TreeNode* n) const {
        // Expansion is kept per model index, so the node is first mapped through the tree model.
        return frame.GetTreeView()->isExpanded(frame.GetTreeView()->TreeModel()->IndexFromNode(n));
    }

    // The open editor's text when it covers the Title row of the selected record.
    QString TitleEditorText() const {
        CPasswordListView* list = frame.GetListView();
        if (list->InPlaceEdit() == nullptr)
            return "<no editor>";
        // The editor counts only when the list shows the selected record with the Title row
        // marked; otherwise its text could belong to another record or field.
        if (list->ShownNode() != Selected() || list->SelectionMark() != FieldRows::kTitleRow)
            return "<editor elsewhere>";
        return list->InPlaceEdit()->text();
    }
};

}  // namespace

class TreeCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void aNewRecordsTitleIsTypedStraightIn() {
        Window w;
        // The window must be active for QApplication::focusWidget() to report the editor that
        // takes the focus.
        QApplication::setActiveWindow(&w.frame);
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        w.Select("Mail");
        w.frame.CommandAction(ID_ADD_ITEM)->trigger();
        // Adding a record moves the focus into its title editor, so typing goes there without a
        // click.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QTest::keyClicks(focus, "Big Bank");
        // focusWidget() is asked again because Return must reach whatever holds the focus after
        // the typing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QString::fromStdString(w.Selected()->record().title), QString("Big Bank"));
        // With Mail selected, the new item goes into Mail.
        QCOMPARE(w.Selected()->parent(), w.node.at("Mail"));
    }

    // The rows fix the parent rule: a selected category or the root receives the new record, a
    // selected item makes it a sibling, and a category added with nothing selected goes under the
    // root.
    void addPutsTheNewRecordInTheRightParent_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("parent");
        const int category = ID_ADD_CATEGORY;
        const int item = ID_ADD_ITEM;
        QTest::newRow("category into a category") << category << QString("Sub") << QString("Sub");
        QTest::newRow("category beside an item") << category << QString("m1") << QString("Mail");
        QTest::newRow("category beside an item under the root")
            << category << QString("r1") << QString("Root");
        QTest::newRow("category under the root") << category << QString("Root") << QString("Root");
        // An empty title clears the selection before the command runs.
        QTest::newRow("category with nothing selected: under the root")
            << category << QString("") << QString("Root");
        QTest::newRow("item under the root") << item << QString("Root") << QString("Root");
        QTest::newRow("item into a category") << item << QString("Bank") << QString("Bank");
        QTest::newRow("item beside an item") << item << QString("m2") << QString("Mail");
    }
    void addPutsTheNewRecordInTheRightParent() {
        QFETCH(int, command);
        QFETCH(QString, selected);
        QFETCH(QString, parent);
        const bool isCategory = command == ID_ADD_CATEGORY;
        const QString title = isCategory ? "New Category" : "New Item";
        // A fresh window per row, so no row sees another row's additions.
        Window w;
        w.Select(selected);
        // Captured before the command so the new record can be shown to be appended after all
        // existing children.
        const QStringList before = Titles(w.node.at(parent));
        w.frame.OnCommand(command);

        // The command selects the record it adds.
        TreeNode* added = w.Selected();
        QVERIFY(added != nullptr);
        QCOMPARE(added->parent(), w.node.at(parent));
        // Example: adding an item with m2 selected makes Mail's children m1, m2, Sub, New Item.
        QCOMPARE(Titles(w.node.at(parent)), before + QStringList{title});
        QCOMPARE(added->record().kind, isCategory ? NodeKind::Category : NodeKind::Item);
        QCOMPARE(added->record().icon, isCategory ? kCategoryIcon : kItemIcon);
        // The new record has no notes or user name, unlike the fixture's records.
        QVERIFY(added->record().notes.empty() && added->record().userName.empty());
        // The new record's title editor is open and shows the default title.
        QCOMPARE(w.TitleEditorText(), title);
    }

    void addCategoryOnAnEmptyTreeCreatesTheRoot() {
        // No records, but the file is open; the first category becomes a Root-kind node.
        Window w(false);
        w.frame.OnCommand(ID_ADD_CATEGORY);
        TreeNode* root = w.document.Tree().FirstRoot();
        QVERIFY(root != nullptr);
        // A count of 1: the new root is the only record.
        QCOMPARE(w.document.Tree().Count(), 1u);
        QCOMPARE(root->record().kind, NodeKind::Root);
        QCOMPARE(Title(root), QString("New Category"));
        QCOMPARE(root->record().icon, kCategoryIcon);
        QCOMPARE(w.Selected(), root);
        QCOMPARE(w.TitleEditorText(), QString("New Category"));
    }

    void addCategoryWithoutAPathDoesNothing() {
        Window w;
        // Renaming to an empty path leaves the document without a path; the category command then
        // adds nothing.
        w.document.Rename(QString());
        w.frame.OnCommand(ID_ADD_CATEGORY);
        QCOMPARE(w.document.Tree().Count(), Window::kRecords);
        // The selection stays on Root.
        QCOMPARE(w.Selected(), w.node.at("Root"));
    }

    void addItemWithoutASelectionDoesNothing() {
        Window w;
        // With the selection cleared there is no parent for an item, so the item command adds
        // nothing.
        w.Select("");
        w.frame.OnCommand(ID_ADD_ITEM);
        // Still ten records: nothing was added.
        QCOMPARE(w.document.Tree().Count(), Window::kRecords);
    }

    void modifyOpensTheTitleEditorOfTheSelection_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("selected");
        // Modify on the root goes through the category command.
        QTest::newRow("category menu, root") << int(ID_MODIFY_CATEGORY) << "Root";
        QTest::newRow("category menu") << int(ID_MODIFY_CATEGORY) << "Sub";
        QTest::newRow("item menu") << int(ID_MODIFY_ITEM) << "b1";
        QTest::newRow("toolbar") << int(ID_MODIFY) << "m2";
    }
    void modifyOpensTheTitleEditorOfTheSelection() {
        QFETCH(int, command);
        QFETCH(QString, selected);
        Window w;
        w.Select(selected);
        w.frame.OnCommand(command);
        // The editor opens on the current title, unchanged, and no record is added.
        QCOMPARE(w.TitleEditorText(), selected);
        QCOMPARE(w.document.Tree().Count(), Window::kRecords);
    }

    void deleteAsksTheQuestionOfTheKind_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("mailAfterYes");
        // The category question mentions child items; the item question is the shorter one.
        const QString category =
            "Are you sure want to Delete the Category and all its child items?";
        const QString item = "Are you sure want to Delete the selected item?";
        // Deleting Sub removes s1 and s2 with it.
        QTest::newRow("category") << int(ID_DELETE_CATEGORY) << "Sub" << category << "Mail(m1, m2)";
        QTest::newRow("item") << int(ID_DELETE_ITEM) << "m1" << item << "Mail(m2, Sub(s1, s2))";
        QTest::newRow("toolbar, category") << int(ID_DELETE) << "Sub" << category << "Mail(m1, m2)";
        // The toolbar's Delete picks its question by the selected record's kind.
        QTest::newRow("toolbar, item") << int(ID_DELETE) << "s2" << item << "Mail(m1, m2, Sub(s1))";
    }
    void deleteAsksTheQuestionOfTheKind() {
        QFETCH(int, command);
        QFETCH(QString, selected);
        QFETCH(QString, question);
        QFETCH(QString, mailAfterYes);
        Window w;
        w.Select(selected);

        w.frame.OnCommand(command);  // No
        // With no answer queued in yes, the question gets No: only the log grows, and the branch
        // and selection are untouched.
        QCOMPARE(w.prompts->log, QStringList{"ask: " + question});
        QCOMPARE(Shape(w.node.at("Mail")), QString("Mail(m1, m2, Sub(s1, s2))"));
        QCOMPARE(w.Selected(), w.node.at(selected));

        // Queues one Yes for the next question.
        w.prompts->yes << true;
        w.frame.OnCommand(command);
        // Each command asks once: two commands, two log entries.
        QCOMPARE(w.prompts->log.size(), 2);
        QCOMPARE(w.prompts->log.last(), "ask: " + question);
        QCOMPARE(Shape(w.node.at("Mail")), mailAfterYes);
        // Deleting a record keeps the file open; only a delete on the root closes it.
        QVERIFY(w.document.IsOpen());
    }

    void deleteOnTheRootDeletesTheOpenFile() {
        Window w;
        {
            // Writes something so the file exists on disk before the delete.
            QFile file(w.document.Path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("contents");
        }
        const QString path = w.document.Path();
        const QString question =
            "ask: Are you sure want to Delete the currently open file and all its contents?";

        w.frame.OnCommand(ID_DELETE_CATEGORY);  // No
        QCOMPARE(w.prompts->log, QStringList{question});
        // No leaves the file, the records and the open document as they were.
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.document.Tree().Count(), Window::kRecords);
        QVERIFY(w.document.IsOpen());

        w.prompts->yes << true;
        // The toolbar's Delete on the root asks the same question as the category menu.
        w.frame.OnCommand(ID_DELETE);
        QCOMPARE(w.prompts->log, (QStringList{question, question}));
        // Yes removes the file from disk, empties the tree, closes the document and clears its
        // path.
        QVERIFY(!QFile::exists(path));
        QVERIFY(w.document.Tree().Empty());
        QVERIFY(!w.document.IsOpen());
        QVERIFY(w.document.Path().isEmpty());
    }

    void createCopyOfACategoryCopiesTheWholeBranchAsTheLastChild() {
        Window w;
        w.Select("Mail");
        // Mail is copied with everything under it and placed after Bank and r1.
        w.frame.OnCommand(ID_COPY_CATEGORY);
        TreeNode* root = w.node.at("Root");
        QCOMPARE(Titles(root), (QStringList{"Mail", "Bank", "r1", "Mail"}));
        // Index 3 is Root's last child, after Mail, Bank and r1.
        TreeNode* copy = root->child(3);
        QCOMPARE(w.Selected(), copy);
        QCOMPARE(Shape(copy), QString("Mail(m1, m2, Sub(s1, s2))"));
        QCOMPARE(Shape(w.node.at("Mail")), Shape(copy));
        // The copied s2 has an equal record but is a different node, so the branch was copied
        // deeply, not shared.
        QVERIFY(copy->child(2)->child(1)->record() == w.node.at("s2")->record());
        QVERIFY(copy->child(2)->child(1) != w.node.at("s2"));
        // The copy appears collapsed.
        QVERIFY(!w.Expanded(copy));
    }

    // Category copy acts only on categories below the root, item copy only on items, and the
    // toolbar's copy on either; the root is never copied.
    void createCopyActsOnTheKindsOfItsCommand_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("copies");
        QTest::newRow("category copy, category") << int(ID_COPY_CATEGORY) << "Sub" << true;
        QTest::newRow("category copy, item") << int(ID_COPY_CATEGORY) << "m1" << false;
        QTest::newRow("category copy, root") << int(ID_COPY_CATEGORY) << "Root" << false;
        QTest::newRow("item copy, item") << int(ID_COPY_ITEM) << "m1" << true;
        QTest::newRow("item copy, category") << int(ID_COPY_ITEM) << "Sub" << false;
        QTest::newRow("toolbar, category") << int(ID_CREATE_COPY) << "Sub" << true;
        QTest::newRow("toolbar, item") << int(ID_CREATE_COPY) << "m1" << true;
        QTest::newRow("toolbar, root") << int(ID_CREATE_COPY) << "Root" << false;
    }
    void createCopyActsOnTheKindsOfItsCommand() {
        QFETCH(int, command);
        QFETCH(QString, selected);
        QFETCH(bool, copies);
        Window w;
        TreeNode* source = w.node.at(selected);
        w.Select(selected);
        w.frame.OnCommand(command);
        // A refused copy adds nothing and leaves the selection on the source.
        if (!copies) {
            QCOMPARE(w.document.Tree().Count(), Window::kRecords);
            QCOMPARE(w.Selected(), source);
            return;
        }
        TreeNode* parent = source->parent();
        // The copy is appended as the last child of the source's own parent.
        TreeNode* copy = parent->child(parent->childCount() - 1);
        QVERIFY(copy != source);
        // The copy has the same shape as its source.
        QCOMPARE(Shape(copy), Shape(source));
        QCOMPARE(w.Selected(), copy);
    }

    // A record swaps with its neighbour among its parent's children; moving the first up or the
    // last down changes nothing. Example: m2 up gives Mail(m2, m1, Sub(s1, s2)).
    void moveUpAndDown_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("mailAfter");
        const QString unchanged = "Mail(m1, m2, Sub(s1, s2))";
        QTest::newRow("first child up") << "m1" << int(ID_MOVE_UP) << unchanged;
        QTest::newRow("last child down") << "Sub" << int(ID_MOVE_DOWN) << unchanged;
        QTest::newRow("second child up") << "m2" << int(ID_MOVE_UP) << "Mail(m2, m1, Sub(s1, s2))";
        QTest::newRow("third child up") << "Sub" << int(ID_MOVE_UP) << "Mail(m1, Sub(s1, s2), m2)";
        QTest::newRow("first child down")
            << "m1" << int(ID_MOVE_DOWN) << "Mail(m2, m1, Sub(s1, s2))";
        QTest::newRow("second child down")
            << "m2" << int(ID_MOVE_DOWN) << "Mail(m1, Sub(s1, s2), m2)";
        // A grandchild moves only within its own parent, Sub.
        QTest::newRow("grandchild down")
            << "s1" << int(ID_MOVE_DOWN) << "Mail(m1, m2, Sub(s2, s1))";
        // The root has no siblings, so it never moves.
        QTest::newRow("root up") << "Root" << int(ID_MOVE_UP) << unchanged;
        QTest::newRow("root down") << "Root" << int(ID_MOVE_DOWN) << unchanged;
        QTest::newRow("nothing selected") << "" << int(ID_MOVE_DOWN) << unchanged;
    }
    void moveUpAndDown() {
        QFETCH(QString, selected);
        QFETCH(int, command);
        QFETCH(QString, mailAfter);
        Window w;
        w.Select(selected);
        // Counted first so a move can be told apart from a copy or a delete.
        const std::size_t count = w.document.Tree().Count();
        w.frame.OnCommand(command);
        QCOMPARE(Shape(w.node.at("Mail")), mailAfter);
        QCOMPARE(w.document.Tree().Count(), count);
        if (selected.isEmpty()) {
            QCOMPARE(w.Selected(), nullptr);
        } else {
            QVERIFY(w.Selected() != nullptr);
            // The selection follows the moved record.
            QCOMPARE(Title(w.Selected()), selected);
            // A valid visual rectangle means the current row is laid out in the view, not hidden
            // in a collapsed branch.
            QVERIFY(
                w.frame.GetTreeView()->visualRect(w.frame.GetTreeView()->currentIndex()).isValid());
        }
    }

    void aMovedExpandedCategoryComesBackCollapsedAndSelected() {
        Window w;
        // A nested category too, to show that no part of the moved branch comes back open.
        TreeNode* deep = w.Add(w.node.at("Sub"), "Deep", NodeKind::Category);
        w.Add(deep, "d1", NodeKind::Item);
        w.Select("d1");  // opens Mail, Sub and Deep
        QVERIFY(w.Expanded(w.node.at("Sub")));
        w.Select("Sub");
        // Sub moves up from index 2 to index 1 of Mail.
        w.frame.OnCommand(ID_MOVE_UP);

        TreeNode* moved = w.Selected();
        // The moved branch now sits at index 1 of Mail.
        QCOMPARE(moved, w.node.at("Mail")->child(1));
        QCOMPARE(Shape(moved), QString("Sub(s1, s2, Deep(d1))"));
        // Both the moved Sub and the Deep inside it come back collapsed, though both were open
        // before the move.
        QVERIFY(!w.Expanded(moved));
        QVERIFY(!w.Expanded(moved->child(2)));
        QCOMPARE(Shape(w.node.at("Mail")), QString("Mail(m1, Sub(s1, s2, Deep(d1)), m2)"));
        // The field list shows the moved record, not the freed source.
        QCOMPARE(w.frame.GetListView()->ShownNode(), moved);
    }

    // What was typed for the selected record and not yet stored goes with it when it is moved or
    // copied: the half-typed title, and the notes while their pane keeps the focus (as it does
    // when a toolbar button or a menu runs the command).
    void pendingEditsTravelWithTheMovedAndCopiedRecord() {
        Window w;
        w.Select("m2");
        // Opens the title editor on m2; the text set next is typed but not yet stored.
        w.frame.OnCommand(ID_MODIFY_ITEM);
        QVERIFY(w.frame.GetListView()->InPlaceEdit() != nullptr);
        w.frame.GetListView()->InPlaceEdit()->setText("Mail two");
        // The move stores the editor's text first, so the moved record carries "Mail two".
        w.frame.OnCommand(ID_MOVE_UP);
        // The renamed m2 now comes before m1.
        QCOMPARE(Titles(w.node.at("Mail")), (QStringList{"Mail two", "m1", "Sub"}));
        QCOMPARE(w.Selected(), w.node.at("Mail")->child(0));

        // The window must be active for setFocus to give the notes pane the focus.
        w.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        CNotesView* notes = w.frame.GetNotesView();
        notes->setFocus();
        QVERIFY(notes->hasFocus());
        // Set while the notes pane has the focus, this text is pending rather than stored.
        notes->setPlainText("typed before the move");
        w.frame.OnCommand(ID_MOVE_DOWN);
        // Mail two moves back below m1.
        QCOMPARE(Titles(w.node.at("Mail")), (QStringList{"m1", "Mail two", "Sub"}));
        // The moved record holds the pending notes.
        QCOMPARE(Notes(w.Selected()), QString("typed before the move"));

        notes->setPlainText("typed before the copy");
        w.frame.OnCommand(ID_CREATE_COPY);
        // The copy is appended last, selected, and given the notes typed before it.
        QCOMPARE(Titles(w.node.at("Mail")), (QStringList{"m1", "Mail two", "Sub", "Mail two"}));
        QCOMPARE(Notes(w.Selected()), QString("typed before the copy"));
    }

    void sortsOrderTheChildrenOfTheSelectionOnly_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("order");
        // Children of "Fruit", in this order: cherry (item), Apple (category), Banana
        // (category holding zeta, alpha), apple (item), date (category).
        QTest::newRow("alphabetical") << int(ID_SORT_ALPHABETICAL)
                                      << QStringList{"Apple", "apple", "Banana", "cherry", "date"};
        // Apple stays ahead of apple in both the alphabetical and the reverse order, as they stood
        // before the sort.
        QTest::newRow("reverse") << int(ID_SORT_REVERSE)
                                 << QStringList{"date", "cherry", "Banana", "Apple", "apple"};
        // The categories Apple, Banana and date come first in their previous order, then the items
        // cherry and apple, also in their previous order: this sort only groups by kind.
        QTest::newRow("categories first")
            << int(ID_SORT_CATEGORIES_FIRST)
            << QStringList{"Apple", "Banana", "date", "cherry", "apple"};
        // Items first, cherry still before apple, then the categories in their previous order.
        QTest::newRow("passwords first")
            << int(ID_SORT_PASSWORDS_FIRST)
            << QStringList{"cherry", "apple", "Apple", "Banana", "date"};
    }
    void sortsOrderTheChildrenOfTheSelectionOnly() {
        QFETCH(int, command);
        QFETCH(QStringList, order);
        Window w;
        TreeNode* fruit = w.Add(w.node.at("Root"), "Fruit", NodeKind::Category);
        w.Add(fruit, "cherry", NodeKind::Item);
        w.Add(fruit, "Apple", NodeKind::Category);
        TreeNode* banana = w.Add(fruit, "Banana", NodeKind::Category);
        w.Add(banana, "zeta", NodeKind::Item);
        w.Add(banana, "alpha", NodeKind::Item);
        w.Add(fruit, "apple", NodeKind::Item);
        w.Add(fruit, "date", NodeKind::Category);
        // Root's order is saved to show that a sort leaves the selection's siblings alone.
        const QString rootBefore = Titles(w.node.at("Root")).join(',');

        w.Select("");
        w.frame.OnCommand(command);  // no selection: nothing moves
        QCOMPARE(Titles(fruit), (QStringList{"cherry", "Apple", "Banana", "apple", "date"}));

        w.Select("Fruit");
        w.frame.OnCommand(command);
        QCOMPARE(Titles(fruit), order);
        // Banana's own children stay zeta, alpha: only one level is sorted.
        QCOMPARE(Titles(banana), (QStringList{"zeta", "alpha"}));
        QCOMPARE(Titles(w.node.at("Root")).join(','), rootBefore);
        // The selection stays on Fruit.
        QCOMPARE(w.Selected(), fruit);
        // Eight more records: Fruit and its seven descendants.
        QCOMPARE(w.document.Tree().Count(), Window::kRecords + 8);
    }

    void expandAllOpensEveryBranchAndCollapseAllLeavesTheRootAlone() {
        Window w;
        // Every branch of the fixture; the items have no children to open.
        const std::vector<const char*> branches{"Root", "Mail", "Sub", "Bank"};
        w.Select("m1");
        // Expand all opens every branch and keeps the selection on m1.
        w.frame.OnCommand(ID_EXPAND_ALL);
        for (const char* branch : branches)
            QVERIFY2(w.Expanded(w.node.at(branch)), branch);
        QCOMPARE(w.Selected(), w.node.at("m1"));

        w.Select("s2");
        // Collapsing all hides the selected s2, so the selection moves to Root.
        w.frame.OnCommand(ID_COLLAPSE_ALL);
        for (const char* branch : branches)
            QVERIFY2(!w.Expanded(w.node.at(branch)), branch);
        QCOMPARE(w.Selected(), w.node.at("Root"));
        // Expanding and collapsing add or remove no records.
        QCOMPARE(w.document.Tree().Count(), Window::kRecords);
    }

    void enablingInTheWindow_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QList<int>>("enabled");
        // These eight stay enabled with or without a file and whatever is selected.
        const QList<int> always{ID_MOVE_UP,
                                ID_MOVE_DOWN,
                                ID_SORT_ALPHABETICAL,
                                ID_SORT_REVERSE,
                                ID_SORT_CATEGORIES_FIRST,
                                ID_SORT_PASSWORDS_FIRST,
                                ID_EXPAND_ALL,
                                ID_COLLAPSE_ALL};
        QTest::newRow("no file, nothing selected") << false << "" << always;
        // With no file open, only the toolbar's Modify and Delete follow the selection.
        QTest::newRow("no file, item selected")
            << false << "m1" << always + QList<int>{ID_MODIFY, ID_DELETE};
        // The root gets the category commands but no copy commands, since it is never copied.
        QTest::newRow("root") << true << "Root"
                              << always + QList<int>{ID_ADD_CATEGORY,    ID_REFRESH,
                                                     ID_ADD_ITEM,        ID_MODIFY_CATEGORY,
                                                     ID_DELETE_CATEGORY, ID_MODIFY,
                                                     ID_DELETE};
        QTest::newRow("category") << true << "Sub"
                                  << always + QList<int>{ID_ADD_CATEGORY,    ID_REFRESH,
                                                         ID_ADD_ITEM,        ID_MODIFY_CATEGORY,
                                                         ID_DELETE_CATEGORY, ID_COPY_CATEGORY,
                                                         ID_CREATE_COPY,     ID_MODIFY,
                                                         ID_DELETE};
        QTest::newRow("item") << true << "b1"
                              << always + QList<int>{ID_ADD_CATEGORY, ID_REFRESH,     ID_ADD_ITEM,
                                                     ID_MODIFY_ITEM,  ID_DELETE_ITEM, ID_COPY_ITEM,
                                                     ID_CREATE_COPY,  ID_MODIFY,      ID_DELETE};
        // With a file open and nothing selected, only adding a category and refreshing join the
        // always-enabled ones.
        QTest::newRow("open, nothing selected")
            << true << "" << always + QList<int>{ID_ADD_CATEGORY, ID_REFRESH};
    }
    void enablingInTheWindow() {
        QFETCH(bool, open);
        QFETCH(QString, selected);
        QFETCH(QList<int>, enabled);
        Window w(true, open);
        w.Select(selected);
        // Refreshes the actions' enabled states from the current file and selection before they
        // are read.
        w.frame.UpdateCommandUI();
        const QList<int> commands{ID_ADD_CATEGORY,
                                  ID_REFRESH,
                                  ID_ADD_ITEM,
                                  ID_MODIFY_CATEGORY,
                                  ID_DELETE_CATEGORY,
                                  ID_MODIFY_ITEM,
                                  ID_DELETE_ITEM,
                                  ID_COPY_CATEGORY,
                                  ID_COPY_ITEM,
                                  ID_CREATE_COPY,
                                  ID_MODIFY,
                                  ID_DELETE,
                                  ID_MOVE_UP,
                                  ID_MOVE_DOWN,
                                  ID_SORT_ALPHABETICAL,
                                  ID_SORT_REVERSE,
                                  ID_SORT_CATEGORIES_FIRST,
                                  ID_SORT_PASSWORDS_FIRST,
                                  ID_EXPAND_ALL,
                                  ID_COLLAPSE_ALL};
        // Every command is checked both ways, enabled when listed and disabled otherwise; a
        // failure reports the command id.
        for (int id : commands) {
            QVERIFY2(w.frame.CommandAction(id)->isEnabled() == enabled.contains(id),
                     qPrintable(QString::number(id)));
        }
    }

    // The toolbar's Modify and Delete work on the tree's selection even with no file open.
    void toolbarModifyAndDeleteWorkWithoutAnOpenFile() {
        // Records, but no open file.
        Window w(true, false);
        w.Select("b1");
        w.frame.OnCommand(ID_MODIFY);
        // With no file open, the toolbar's Modify still opens the title editor on b1.
        QCOMPARE(w.TitleEditorText(), QString("b1"));
        w.prompts->yes << true;
        w.frame.OnCommand(ID_DELETE);
        // Delete still asks its item question and removes b1, leaving Bank empty.
        QCOMPARE(w.prompts->log,
                 QStringList{"ask: Are you sure want to Delete the selected item?"});
        QCOMPARE(Titles(w.node.at("Bank")), QStringList{});
    }

    void keysOfTheTreeAndBetweenThePanes() {
        Window w;
        QApplication::setActiveWindow(&w.frame);
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        CPasswordTreeView* tree = w.frame.GetTreeView();
        w.Select("m1");
        // The key is sent to the tree, so the tree must hold the focus.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);  // Modify: the title opens for typing
        QCOMPARE(w.TitleEditorText(), QString("m1"));

        // F2 moved the focus into the title editor, so the tree takes it back before Delete.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Delete);  // asks first; No keeps it
        // The first Delete is answered No, since no Yes is queued, and m1 stays.
        QCOMPARE(w.prompts->log, QStringList{"ask: Are you sure want to Delete the selected item?"});
        QCOMPARE(Titles(w.node.at("Mail")), (QStringList{"m1", "m2", "Sub"}));
        w.prompts->yes << true;
        // A Yes is queued now, so the same key removes m1.
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(Titles(w.node.at("Mail")), (QStringList{"m2", "Sub"}));

        // F6 goes round tree, list, notes; Shift+F6 goes back.
        const QList<QWidget*> panes{tree, w.frame.GetListView(), w.frame.GetNotesView()};
        // Returns the index of the pane holding the focus, counting a focused widget inside a
        // pane, or -1 when no pane has it.
        auto paneWithFocus = [&]() -> int {
            for (int i = 0; i < panes.size(); ++i)
                if (panes[i] == QApplication::focusWidget() ||
                    panes[i]->isAncestorOf(QApplication::focusWidget()))
                    return i;
            return -1;
        };
        tree->setFocus();
        // From the tree, F6 goes to the list, then the notes, then back to the tree.
        for (int expected : {1, 2, 0}) {
            // Each key goes to whatever holds the focus at that moment.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(paneWithFocus(), expected);
        }
        // Shift+F6 from the tree goes to the notes, then the list, then the tree.
        for (int expected : {2, 1, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
            QCOMPARE(paneWithFocus(), expected);
        }
    }
};

// QTEST_MAIN supplies main(); each slot ending in _data feeds the slot of the same name one row at
// a time.
QTEST_MAIN(TreeCommandsTest)
#include "TreeCommandsTest.moc"
