// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "dialogs/CSelectIconDlg.h"
#include "store/FileSession.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "views/BranchDrag.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"
#include "widgets/ImageStrips.h"

using namespace quillock;

namespace {

// The icon follows the kind: items get kItemIcon, while the root and categories get kCategoryIcon.
PasswordNode Record(const std::string& title, NodeKind kind) {
    PasswordNode record;
    record.title = title;
    record.kind = kind;
    record.icon = kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
    return record;
}

// The records in file order with their depth: "title/depth" joined by commas.
std::string Shape(const RecordTree& tree) {
    // Both order and depth go into the string, so comparing two shapes shows any move, insertion
    // or deletion of a record.
    std::string shape;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t depth) {
        shape += node.record().title + "/" + std::to_string(depth) + ",";
    });
    return shape;
}

// sendEvent delivers the event at once, so the view has handled it before the test's next line.
// `button` is the button that changed and `buttons` is the set held after the event, which is why
// a release passes NoButton.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The menu as text: command IDs, "|" for a separator, submenus as "Title[...]".
QString MenuText(const QMenu* menu) {
    // A plain action is written as the integer in its data, which the tests set to the command ID.
    // This makes a whole menu comparable with one expected string.
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            parts << "|";
        else if (action->menu() != nullptr)
            parts << action->text() + "[" + MenuText(action->menu()) + "]";
        else
            parts << QString::number(action->data().toInt());
    }
    return parts.join(' ');
}

// Root
//   Cat A: Item a1, Item a2, Cat A1 (Item a11)
//   Cat B: Item b1
//   Item r1
// shown in a tree view of its own, with the selection hooks logged.
struct Pane {
    // Members are built in declaration order. So `tree` binds to the session's tree after the
    // session exists, and the view is destroyed before the session and settings it is given in
    // SetTree.
    FileSession session;
    const RecordTree& tree = session.Tree();
    FileSettings settings;
    CPasswordTreeView view;
    // Maps each title to its node. It relies on the sample's titles being unique.
    std::map<std::string, TreeNode*> node;
    // Logs of the two selection hooks: the record about to be left, and the record just selected.
    std::vector<TreeNode*> changing;
    std::vector<TreeNode*> changed;

    // The records go in through the session before SetTree, so the view starts on the full tree.
    // The hooks are installed after SetTree, so the selection SetTree makes is not logged.
    Pane() {
        TreeNode* root = Add(nullptr, "Root", NodeKind::Root);
        TreeNode* a = Add(root, "Cat A", NodeKind::Category);
        Add(a, "Item a1", NodeKind::Item);
        Add(a, "Item a2", NodeKind::Item);
        // Add returns the node it inserted, so a category and its child can be built on one line.
        Add(Add(a, "Cat A1", NodeKind::Category), "Item a11", NodeKind::Item);
        Add(Add(root, "Cat B", NodeKind::Category), "Item b1", NodeKind::Item);
        Add(root, "Item r1", NodeKind::Item);
        view.SetTree(&session, &settings);
        view.SetSelectionHooks([this](TreeNode* old) { changing.push_back(old); },
                               [this](TreeNode* now) { changed.push_back(now); });
        view.resize(300, 400);
    }
    TreeNode* Add(TreeNode* parent, const std::string& title, NodeKind kind) {
        TreeNode* added = InsertNode(session, parent, Record(title, kind));
        node[title] = added;
        return added;
    }
    // Everything is expanded before the wait so that every label has a rect on screen. A false
    // result means the window never appeared, and callers check it with QVERIFY.
    bool Show() {
        view.show();
        view.ExpandAllNodes();
        return QTest::qWaitForWindowExposed(&view);
    }
    QModelIndex Index(const std::string& title) {
        // node.at throws on a title the sample does not have, instead of adding an empty entry.
        return view.TreeModel()->IndexFromNode(node.at(title));
    }
    // LabelRect is in viewport coordinates: the tests send mouse events to the viewport at these
    // points and map them from the viewport to the view.
    QPoint Label(const std::string& title) { return view.LabelRect(Index(title)).center(); }
    // Called right before the action under test, so the logs hold only that action's hooks.
    void ClearLog() {
        changing.clear();
        changed.clear();
    }
};

}  // namespace

class TreeViewTest : public QObject {
    Q_OBJECT

  private slots:
    void dropRules_data();
    void dropRules();
    void dragWithTheMouseMovesTheBranch();
    void dragOutsideTheTreeScrollsOneLinePerMove();
    void dragImageHoldsThePictureAndTitle_data();
    void dragImageHoldsThePictureAndTitle();
    void selectionHooksBracketTheCaretMove();
    void removingTheCaretsBranchNeverHandsItOver_data();
    void removingTheCaretsBranchNeverHandsItOver();
    void leavingTheRecordsStoresTheCaretFirst();
    void keyboardMovesTheCaretAndNeverEdits();
    void expandAndCollapseAll();
    void contextMenuByKind_data();
    void contextMenuByKind();
    void rightClickSelectsOnlyOnALabel();
    void treeFontNeedsAFaceName();
    void largeTreeStaysQuick();
    void selectIconDialog_data();
    void selectIconDialog();
};

// Per the rows, an item may go only into a category other than its own, and a category may go onto
// the root or onto another category. Nothing drops onto an item. The root never moves, and nothing
// drops onto its current parent, into its own branch, or with no target.
void TreeViewTest::dropRules_data() {
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");  // empty: no drop target
    QTest::addColumn<bool>("moves");
    const auto row = [](const char* name, const char* dragged, const char* target, bool moves) {
        QTest::newRow(name) << QString(dragged) << QString(target) << moves;
    };
    row("item onto another category", "Item a1", "Cat B", true);
    row("item of the root onto a category", "Item r1", "Cat A1", true);
    row("category onto the root", "Cat A1", "Root", true);
    row("category onto a category", "Cat B", "Cat A1", true);
    row("the root", "Root", "Cat A", false);
    row("item onto its own category", "Item a1", "Cat A", false);
    row("item onto an item", "Item a1", "Item b1", false);
    row("item onto the root", "Item a1", "Root", false);
    row("category onto its own parent", "Cat B", "Root", false);
    row("category onto an item", "Cat B", "Item a1", false);
    row("category into its own branch", "Cat A", "Cat A1", false);
    row("category onto itself", "Cat A", "Cat A", false);
    row("no target", "Item a1", "", false);
}

// CanDropOn and DropBranch must agree on every pair. A rejected pair leaves the tree untouched,
// and DropBranch returns nullptr for it.
void TreeViewTest::dropRules() {
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, moves);
    Pane pane;
    TreeNode* from = pane.node.at(dragged.toStdString());
    TreeNode* onto = target.isEmpty() ? nullptr : pane.node.at(target.toStdString());
    const std::string before = Shape(pane.tree);
    const std::size_t count = pane.tree.Count();
    // Only the direct children are counted, which is enough to show the branch arrived with its
    // contents.
    const std::size_t subtree = from->childCount();

    QCOMPARE(pane.view.CanDropOn(from, onto), moves);
    TreeNode* moved = pane.view.DropBranch(from, onto);
    // The count is the same whether or not the drop happens, so a drop is a move and never a copy.
    QCOMPARE(pane.tree.Count(), count);
    if (!moves) {
        QCOMPARE(moved, nullptr);
        QCOMPARE(Shape(pane.tree), before);
        return;
    }
    QVERIFY(moved != nullptr);
    // The moved branch lands as the last child of the target.
    QCOMPARE(moved->parent(), onto);
    QCOMPARE(moved->row(), onto->childCount() - 1);
    QCOMPARE(moved->record().title, dragged.toStdString());
    QCOMPARE(moved->childCount(), subtree);
    // The source is gone: the title appears once.
    std::size_t copies = 0;
    pane.tree.ForEachPreOrder([&](const TreeNode& n, std::size_t) {
        copies += n.record().title == dragged.toStdString() ? 1 : 0;
    });
    QCOMPARE(copies, std::size_t{1});
    // The moved branch is on show.
    QVERIFY(pane.view.isExpanded(pane.view.TreeModel()->IndexFromNode(onto)));
}

void TreeViewTest::dragWithTheMouseMovesTheBranch() {
    Pane pane;
    QVERIFY(pane.Show());
    QWidget* viewport = pane.view.viewport();

    // Pressing the root's label selects it but never drags it.
    const std::string before = Shape(pane.tree);
    // A press on the root's label followed by a move and a release over Cat B must neither drag
    // the root nor change the selection.
    SendMouse(viewport, QEvent::MouseButtonPress, pane.Label("Root"), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Root"));
    SendMouse(viewport, QEvent::MouseMove, pane.Label("Cat B"), Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, pane.Label("Cat B"), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(Shape(pane.tree), before);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Root"));  // moving never selects

    // A press beside a label selects its row but drags nothing.
    const QRect a1 = pane.view.LabelRect(pane.Index("Item a1"));
    // 30 pixels past the label's right edge, still on Item a1's row.
    const QPoint beside(a1.right() + 30, a1.center().y());
    SendMouse(viewport, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item a1"));
    SendMouse(viewport, QEvent::MouseMove, pane.Label("Cat B"), Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, pane.Label("Cat B"), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(Shape(pane.tree), before);

    // An item dragged from its label onto another category's label lands there, last, and
    // the closed category opens to show it.
    pane.view.collapse(pane.Index("Cat B"));
    const QPoint start = pane.Label("Item a1");
    SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item a1"));
    QVERIFY(pane.view.findChild<QLabel*>("dragImage") == nullptr);  // a press is no drag yet
    // The first move leaves the press point so the drag starts, and the second arrives over Cat
    // B's label.
    SendMouse(viewport, QEvent::MouseMove, start + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, pane.Label("Cat B"), Qt::NoButton, Qt::LeftButton);
    // The dragged record's picture and title go along under the pointer, holding it where the
    // title was pressed.
    const QLabel* image = pane.view.findChild<QLabel*>("dragImage");
    QVERIFY(image != nullptr && image->isVisible());
    // The image must be wider than a 16-pixel picture plus the title's text width.
    QVERIFY(image->width() > 16 + pane.view.fontMetrics().horizontalAdvance("Item a1"));
    const QPoint pointer = viewport->mapTo(&pane.view, pane.Label("Cat B"));
    QVERIFY(image->geometry().contains(pointer));
    // The pointer sits more than 16 pixels in from the image's left edge, past the picture part,
    // as it did when the press landed on the label's centre.
    QVERIFY(image->geometry().left() < pointer.x() - 16);
    SendMouse(viewport, QEvent::MouseButtonRelease, pane.Label("Cat B"), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(pane.view.findChild<QLabel*>("dragImage") == nullptr);
    TreeNode* catB = pane.node.at("Cat B");
    // Cat B held Item b1 and now also holds Item a1, which comes last. Cat A is down from three
    // children to two.
    QCOMPARE(catB->childCount(), std::size_t{2});
    QCOMPARE(catB->child(1)->record().title, std::string("Item a1"));
    QCOMPARE(pane.node.at("Cat A")->childCount(), std::size_t{2});
    QVERIFY(pane.view.isExpanded(pane.Index("Cat B")));
    // A real move: the caret stays on the very record that moved.
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item a1"));
    // No override cursor may be left over after the drop.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TreeViewTest::dragOutsideTheTreeScrollsOneLinePerMove() {
    FileSession session;
    TreeNode* root = InsertNode(session, nullptr, Record("Root", NodeKind::Root));
    // Sixty items in a view 160 pixels high, so most rows start off screen and there is room to
    // scroll both ways.
    for (int i = 0; i < 60; ++i)
        InsertNode(session, root, Record("Item " + std::to_string(i), NodeKind::Item));
    CPasswordTreeView view;
    view.SetTree(&session, nullptr);
    view.resize(200, 160);
    view.show();
    view.ExpandAllNodes();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scrollToTop();
    QWidget* viewport = view.viewport();
    // The row at the viewport's top-left corner is the top visible row.
    const auto topRow = [&] { return view.indexAt(QPoint(0, 0)).row(); };
    const auto* model = view.TreeModel();

    const QPoint start = view.LabelRect(model->IndexFromNode(root->child(0))).center();
    SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // This move, still inside the viewport, starts the drag before any scrolling happens. `first`
    // is recorded after it.
    SendMouse(viewport, QEvent::MouseMove, start + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    const int first = topRow();
    const QPoint below(start.x(), viewport->height() + 20);
    // Each move below the viewport scrolls exactly one row. After one move, the row above the new
    // top is the old top. The second move, to the very same point, adds one more row, so scrolling
    // counts moves and not distance.
    SendMouse(viewport, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    const QModelIndex afterOne = view.indexAt(QPoint(0, 0));
    SendMouse(viewport, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    const QModelIndex afterTwo = view.indexAt(QPoint(0, 0));
    QCOMPARE(view.indexAbove(afterOne), model->index(first, 0));
    QCOMPARE(view.indexAbove(afterTwo), afterOne);
    // A move above the viewport scrolls back by one row, so afterOne is the top row again.
    SendMouse(viewport, QEvent::MouseMove, QPoint(start.x(), -10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(view.indexAt(QPoint(0, 0)), afterOne);

    // Released outside, the drop goes to the item highlighted last, which takes no items.
    const std::string before = Shape(session.Tree());
    SendMouse(viewport, QEvent::MouseButtonRelease, QPoint(start.x(), -10), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(Shape(session.Tree()), before);
    // The drag image is gone after the release, even though nothing was dropped.
    QVERIFY(view.findChild<QLabel*>("dragImage") == nullptr);
}

void TreeViewTest::dragImageHoldsThePictureAndTitle_data() {
    QTest::addColumn<int>("icon");  // -1: a record whose picture the strip does not have
    QTest::addColumn<QString>("title");
    QTest::newRow("item") << int(kItemIcon) << "Item a1";
    QTest::newRow("long title") << int(kCategoryIcon)
                                << "A category with a rather long title of many words";
    QTest::newRow("last picture") << pictures::kRecordIconCount - 1 << "W";
    QTest::newRow("no picture") << -1 << "Untitled";
}

void TreeViewTest::dragImageHoldsThePictureAndTitle() {
    QFETCH(int, icon);
    QFETCH(QString, title);
    // The picture is cut from the same strip as the tree's pictures. QList::value gives a null
    // pixmap for a position outside the list, and the QVERIFY below rules that out for the rows
    // that carry a picture.
    const QPixmap picture = icon < 0
                                ? QPixmap()
                                : LoadBitmapImageList(QString::fromLatin1(pictures::kRecordIcons16),
                                                      pictures::kSmallImageWidth)
                                      .value(icon);
    QVERIFY(icon < 0 || !picture.isNull());
    const QFont font;
    // A fixed white base and black text make the ink search below independent of the platform
    // palette.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // Converting to premultiplied ARGB makes the pixel comparison with the picture independent of
    // the formats the two images started in.
    const QImage image = BranchDrag::DragImage(picture, title, font, palette)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!image.isNull());
    const int pictureWidth = icon < 0 ? 0 : 16;
    const QFontMetrics metrics(font);
    // The image must hold at least the picture and the title side by side, and be at least as tall
    // as the taller of the two.
    QVERIFY(image.width() >= pictureWidth + metrics.horizontalAdvance(title));
    QVERIFY(image.height() >= std::max(pictureWidth, metrics.height()));
    // The picture's own pixels, beside a band that holds the title in ink.
    const int top = (image.height() - 16) / 2;
    if (icon >= 0)
        QCOMPARE(image.copy(0, top, 16, 16),
                 picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    bool inked = false;
    // Searches right of the picture for one dark, nearly opaque pixel (gray below 100, alpha above
    // 200). This proves the title was drawn in the black text colour. The search stops at the
    // first such pixel.
    for (int y = 0; y < image.height() && !inked; ++y) {
        for (int x = pictureWidth; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 200;
    }
    QVERIFY(inked);
}

void TreeViewTest::selectionHooksBracketTheCaretMove() {
    Pane pane;
    QVERIFY(pane.Show());
    TreeNode* root = pane.node.at("Root");
    TreeNode* b1 = pane.node.at("Item b1");
    QCOMPARE(pane.view.SelectedNode(), root);  // SetTree selects the root

    // Changing sees the old record while the panes still show it; changed the new one.
    pane.view.SetSelectionHooks(
        [&](TreeNode* old) {
            pane.changing.push_back(old);
            QCOMPARE(pane.changed.empty() ? root : pane.changed.back(), old);
        },
        [&](TreeNode* now) {
            pane.changed.push_back(now);
            QCOMPARE(pane.view.SelectedNode(), now);
        });
    pane.view.SelectNode(b1);
    QCOMPARE(pane.changing, std::vector<TreeNode*>{root});
    QCOMPARE(pane.changed, std::vector<TreeNode*>{b1});

    // A click on a label goes the same way.
    SendMouse(pane.view.viewport(), QEvent::MouseButtonPress, pane.Label("Cat A1"), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(pane.view.viewport(), QEvent::MouseButtonRelease, pane.Label("Cat A1"),
              Qt::LeftButton, Qt::NoButton);
    QCOMPARE(pane.changing, (std::vector<TreeNode*>{root, b1}));
    QCOMPARE(pane.changed, (std::vector<TreeNode*>{b1, pane.node.at("Cat A1")}));

    // Selecting the caret again is no move at all.
    pane.view.SelectNode(pane.node.at("Cat A1"));
    QCOMPARE(pane.changed.size(), std::size_t{2});
}

// The heir is the removed branch's next sibling if it has one, otherwise its parent. When the
// whole tree goes, nothing is left selected, and a removal elsewhere leaves the caret alone.
void TreeViewTest::removingTheCaretsBranchNeverHandsItOver_data() {
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("heir");  // empty: nothing selected any more
    const auto row = [](const char* name, const char* caret, const char* removed,
                        const char* heir) {
        QTest::newRow(name) << QString(caret) << QString(removed) << QString(heir);
    };
    row("the caret itself, next sibling follows", "Item a1", "Item a1", "Item a2");
    // The caret is inside the removed Cat A, so the heir is Cat A's next sibling Cat B, not a
    // sibling of the caret.
    row("deep inside, next sibling follows", "Item a11", "Cat A", "Cat B");
    row("last child, parent follows", "Item a11", "Item a11", "Cat A1");
    row("last top-level child, parent follows", "Item r1", "Item r1", "Root");
    row("whole tree", "Item b1", "Root", "");
    row("elsewhere: the caret stays", "Item b1", "Cat A", "Item b1");
}

// The removed records' pending edits are lost with them; no removed record is ever handed
// to "changing", and the caret moves on while the records still exist.
void TreeViewTest::removingTheCaretsBranchNeverHandsItOver() {
    QFETCH(QString, caret);
    QFETCH(QString, removed);
    QFETCH(QString, heir);
    Pane pane;
    QVERIFY(pane.Show());
    // Every node in the removed branch, the branch top included, is collected before the deletion.
    // Afterwards the pointers serve only for comparison.
    TreeNode* doomedTop = pane.node.at(removed.toStdString());
    std::set<const TreeNode*> doomed;
    pane.tree.ForEachPreOrder([&](const TreeNode& n, std::size_t) {
        if (n.isWithin(doomedTop))
            doomed.insert(&n);
    });
    pane.view.SelectNode(pane.node.at(caret.toStdString()));
    pane.ClearLog();
    TreeNode* expected = heir.isEmpty() ? nullptr : pane.node.at(heir.toStdString());
    // Whether the caret has to move is decided before the deletion, while SelectedNode still
    // points at a live node.
    const bool caretMoves = doomed.count(pane.view.SelectedNode()) != 0;

    pane.view.DeleteBranch(doomedTop);

    // No removed record may reach "changing", so nothing stores the edits of records that no
    // longer exist.
    for (TreeNode* old : pane.changing)
        QVERIFY(doomed.count(old) == 0);
    QCOMPARE(pane.view.SelectedNode(), expected);
    // If the caret moves, exactly one "changed" call names the heir. Otherwise neither hook runs.
    if (caretMoves)
        QCOMPARE(pane.changed, std::vector<TreeNode*>{expected});
    else
        QVERIFY(pane.changed.empty() && pane.changing.empty());
}

void TreeViewTest::leavingTheRecordsStoresTheCaretFirst() {
    Pane pane;
    TreeNode* root = pane.node.at("Root");
    TreeNode* a2 = pane.node.at("Item a2");
    pane.view.SelectNode(a2);
    pane.ClearLog();
    // LeaveRecords comes before Close. "changing" receives Item a2 once, and "changed" reports the
    // root and then nullptr as the tree empties.
    pane.view.LeaveRecords();
    pane.session.Close();
    QVERIFY(pane.tree.Empty());
    QCOMPARE(pane.changing, std::vector<TreeNode*>{a2});
    QCOMPARE(pane.changed, (std::vector<TreeNode*>{root, nullptr}));
    QCOMPARE(pane.view.SelectedNode(), nullptr);

    // A new tree loaded in one go: the panes let go of the old records, nothing is stored.
    RecordTree loaded;
    InsertNode(loaded, nullptr, Record("Loaded", NodeKind::Root));
    QTemporaryDir dir;
    // encodeName gives the path in the local 8-bit form that the std::string file API takes.
    const std::string path = QFile::encodeName(dir.filePath("loaded.qlk")).toStdString();
    WritePasswordFile(path, loaded, FileSettings::NewFile("pw", "", ""));
    // Starting with no caret and empty logs, the read-only open must call no "changing" and call
    // "changed" exactly once with nullptr. The model then shows the one loaded root.
    pane.view.SelectNode(nullptr);
    pane.ClearLog();
    pane.session.Open(path, {}, {}, FileSession::Access::ReadOnly);
    QVERIFY(pane.changing.empty());
    QCOMPARE(pane.changed, std::vector<TreeNode*>{nullptr});
    QCOMPARE(pane.view.model()->rowCount(), 1);
}

void TreeViewTest::keyboardMovesTheCaretAndNeverEdits() {
    Pane pane;
    QVERIFY(pane.Show());
    pane.view.setFocus();
    pane.view.SelectNode(pane.node.at("Cat A"));
    pane.ClearLog();
    // With everything expanded, Down from Cat A reaches its first child, Item a1, and End reaches
    // the last visible row, Item r1.
    QTest::keyClick(&pane.view, Qt::Key_Down);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item a1"));
    QCOMPARE(pane.changing, std::vector<TreeNode*>{pane.node.at("Cat A")});
    QTest::keyClick(&pane.view, Qt::Key_End);
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item r1"));
    // F2 must open no line editor, so the titles cannot be edited in place.
    QTest::keyClick(&pane.view, Qt::Key_F2);
    QVERIFY(pane.view.findChild<QLineEdit*>() == nullptr);
    // Ctrl+Space would leave the caret unselected; the caret stays the selection.
    QTest::keyClick(&pane.view, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(pane.view.selectionModel()->isSelected(pane.Index("Item r1")));
}

void TreeViewTest::expandAndCollapseAll() {
    Pane pane;
    CPasswordTreeView& view = pane.view;
    view.show();
    const auto expanded = [&](const char* title) { return view.isExpanded(pane.Index(title)); };

    // ExpandAllNodes opens every category and the root.
    view.ExpandAllNodes();
    for (const char* title : {"Root", "Cat A", "Cat A1", "Cat B"})
        QVERIFY2(expanded(title), title);

    // A branch left open under a closed one keeps its state; everything on show closes, and
    // the caret inside moves to the root.
    view.collapse(pane.Index("Cat A"));
    view.SelectNode(pane.node.at("Item b1"));
    pane.ClearLog();
    view.CollapseAllNodes();
    for (const char* title : {"Root", "Cat A", "Cat B"})
        QVERIFY2(!expanded(title), title);
    QVERIFY(expanded("Cat A1"));
    // With Root closed, no row is shown below it.
    QVERIFY(!view.indexBelow(pane.Index("Root")).isValid());
    QCOMPARE(view.SelectedNode(), pane.node.at("Root"));
    QCOMPARE(pane.changing, std::vector<TreeNode*>{pane.node.at("Item b1")});

    // Expanding all again also reopens Cat A, and Cat A1 is still open.
    view.ExpandAllNodes();
    QVERIFY(expanded("Cat A") && expanded("Cat A1"));
}

void TreeViewTest::contextMenuByKind_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("menu");
    // The numbers are command IDs, compared exactly as given. A "|" stands for a separator, and a
    // submenu is written as its title followed by its contents in brackets. The sort submenu
    // appears on the root and category menus only.
    const QString sorts = "Sort Child Items[32807 32808 32809 32810]";
    // This program's own three, then one per format of another manager and the one by content.
    const QString imports =
        "Import Passwords[32815 32816 32817 | 32842 32843 32844 32845 32846 32847 32848 32840]";
    QTest::newRow("root") << QString("Root") << "32771 | 32772 32773 " + sorts;
    QTest::newRow("category") << QString("Cat A")
                              << "32771 32796 32774 | " + imports + " | 32772 32773 " + sorts +
                                     " 32811 32812";
    QTest::newRow("item")
        << QString("Item b1")
        << QString("32774 32797 | 32775 32776 32811 32812 | 32900 32901 32903 | 32902");
}

void TreeViewTest::contextMenuByKind() {
    QFETCH(QString, record);
    QFETCH(QString, menu);
    Pane pane;
    QObject owner;
    std::map<int, QAction*> actions;
    // The factory keeps one action per ID in the map, so an ID requested again reuses its action.
    // `owner` parents every action, so they are deleted with it.
    pane.view.SetCommandActions([&](int id) {
        // A reference into the map: the first request for an ID inserts a null pointer, which the
        // check below replaces with a new action.
        QAction*& action = actions[id];
        if (action == nullptr) {
            action = new QAction(QString::number(id), &owner);
            action->setData(id);
        }
        return action;
    });
    const std::unique_ptr<QMenu> shown =
        pane.view.ContextMenuFor(pane.node.at(record.toStdString()));
    QVERIFY(shown != nullptr);
    QCOMPARE(MenuText(shown.get()), menu);
    // No record means no menu at all.
    QVERIFY(pane.view.ContextMenuFor(nullptr) == nullptr);
}

void TreeViewTest::rightClickSelectsOnlyOnALabel() {
    Pane pane;
    QVERIFY(pane.Show());
    QObject owner;
    // Here every request makes a new action. `owner` deletes them all at the end of the test.
    pane.view.SetCommandActions([&](int id) {
        auto* action = new QAction(QString::number(id), &owner);
        action->setData(id);
        return action;
    });
    int endEditing = 0;
    // Counts calls of the end-editing hook, which a right click triggers whether or not it opens a
    // menu.
    pane.view.SetEndEditingHook([&] { ++endEditing; });
    QString opened;
    const auto rightClick = [&](QPoint pos) {
        opened.clear();
        // The menu runs its own loop; note what it holds and close it.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = MenuText(menu);
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                pane.view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(pane.view.viewport(), &event);
        QCoreApplication::processEvents();  // the timer of a menu that did not open
    };

    pane.view.SelectNode(pane.node.at("Item b1"));
    const QRect label = pane.view.LabelRect(pane.Index("Cat A1"));
    // 40 pixels beside Cat A1's label: no menu opens, and the selection stays on Item b1.
    rightClick(QPoint(label.right() + 40, label.center().y()));  // beside the label
    QVERIFY(opened.isEmpty());
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Item b1"));
    rightClick(QPoint(10, pane.view.viewport()->height() - 5));  // below every row
    QVERIFY(opened.isEmpty());

    // On the label itself, the click selects Cat A1 before the category menu opens.
    rightClick(label.center());
    QCOMPARE(pane.view.SelectedNode(), pane.node.at("Cat A1"));
    QVERIFY(opened.startsWith("32771 32796 32774"));
    // All three right clicks ran the end-editing hook, including the two that opened no menu.
    QCOMPARE(endEditing, 3);
}

void TreeViewTest::treeFontNeedsAFaceName() {
    Pane pane;
    const QFont before = pane.view.font();
    LOGFONTA none{};
    // A zero-filled LOGFONTA has no face name, and the font stays as it was.
    pane.view.SetTreeFont(none);
    QCOMPARE(pane.view.font(), before);

    LOGFONTA chosen{};
    chosen.lfHeight = -16;  // 12 points
    std::strcpy(chosen.lfFaceName, "Courier New");
    // With a face name present, both the family and the point size are taken over.
    pane.view.SetTreeFont(chosen);
    QCOMPARE(pane.view.font().family(), QStringLiteral("Courier New"));
    QCOMPARE(pane.view.font().pointSize(), 12);
}

// A big file must not turn the everyday operations slow: each of them is linear at worst.
void TreeViewTest::largeTreeStaysQuick() {
    FileSession session;
    TreeNode* root = InsertNode(session, nullptr, Record("Root", NodeKind::Root));
    TreeNode* deepest = nullptr;
    // One root, 1000 categories and 99 items in each, which makes 100,001 records. `deepest` ends
    // as the last item of the last category.
    for (int c = 0; c < 1000; ++c) {
        TreeNode* category = InsertNode(session, root, Record("Cat", NodeKind::Category));
        for (int i = 0; i < 99; ++i)
            deepest = InsertNode(session, category, Record("Item", NodeKind::Item));
    }
    CPasswordTreeView view;
    view.SetTree(&session, nullptr);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QElapsedTimer timer;
    timer.start();
    view.ExpandAllNodes();
    view.SelectNode(deepest);
    QCoreApplication::processEvents();
    // Deleting the category at row 500 removes 100 records, all of them away from the caret.
    view.DeleteBranch(root->child(500));
    view.CollapseAllNodes();
    view.ExpandAllNodes();
    QCoreApplication::processEvents();
    // Linear work takes a fraction of this even in a sanitizer build; quadratic work hours.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // CollapseAllNodes hid the caret's record, so the caret ends on the root.
    QCOMPARE(view.SelectedNode(), root);
}

void TreeViewTest::selectIconDialog_data() {
    QTest::addColumn<int>("clicked");  // -1: no click
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    // The dialog opens on picture 40. Cancel keeps 40, while OK takes the clicked picture if there
    // was one. 81 is the last of the 82 pictures.
    QTest::newRow("OK without a click keeps the picture") << -1 << true << 40;
    QTest::newRow("a click then OK takes it") << 5 << true << 5;
    QTest::newRow("Cancel after a click keeps the picture") << 5 << false << 40;
    QTest::newRow("the last picture") << 81 << true << 81;
}

void TreeViewTest::selectIconDialog() {
    QFETCH(int, clicked);
    QFETCH(bool, ok);
    QFETCH(int, result);
    CSelectIconDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Icon"));
    // m_nIcon is set before show, so the list opens with row 40 current, selected and scrolled
    // into view.
    dialog.m_nIcon = 40;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.IconList();
    QCOMPARE(list->count(), 82);
    QCOMPARE(list->iconSize(), QSize(32, 30));
    QCOMPARE(list->currentRow(), 40);
    QVERIFY(list->item(40)->isSelected());
    QVERIFY(list->viewport()->rect().intersects(list->visualItemRect(list->item(40))));

    if (clicked >= 0) {
        // The item is scrolled into view first, so its rect lies inside the viewport and the click
        // lands on it.
        list->scrollToItem(list->item(clicked));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(clicked)).center());
        QCOMPARE(list->currentRow(), clicked);
    }
    // Enter and Esc reach the dialog's own buttons.
    QTest::keyClick(list, ok ? Qt::Key_Return : Qt::Key_Escape);
    // Return accepts and Escape rejects. On acceptance m_nIcon takes the current row, and on
    // rejection it keeps 40.
    QCOMPARE(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(dialog.m_nIcon, result);
}

QTEST_MAIN(TreeViewTest)
#include "TreeViewTest.moc"
