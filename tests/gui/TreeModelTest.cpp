// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QPixmap>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "store/TreeOperations.h"
#include "views/PasswordTreeModel.h"

using namespace quillock;

namespace {

// Builds a bare record for the test trees. The icon defaults to 0, so callers that pass no icon,
// such as the kind-colour rows, get picture 0.
PasswordNode Record(const char* title, NodeKind kind, int icon = 0) {
    PasswordNode record;
    record.title = title;
    record.kind = kind;
    record.icon = icon;
    return record;
}

// Root
//   Cat A: Item a1, Item a2, Cat A1 (Item a11)
//   Cat B: Item b1
//   Item r1
struct Sample {
    // The tree the model is built on. The pointers below point into it and stay usable only while
    // the branch they head is not deleted, which is why the "move branch" change reassigns catA1
    // to the copy.
    RecordTree tree;
    TreeNode* root = nullptr;
    TreeNode* catA = nullptr;
    TreeNode* catA1 = nullptr;
    TreeNode* catB = nullptr;

    // Nodes are inserted in the order the drawing above shows, so each row number the tests read
    // follows from this order. For example, Cat A, Cat B and Item r1 sit under Root, and Item a1,
    // Item a2 and Cat A1 sit under Cat A.
    Sample() {
        root = InsertNode(tree, nullptr, Record("Root", NodeKind::Root));
        catA = InsertNode(tree, root, Record("Cat A", NodeKind::Category, kCategoryIcon));
        InsertNode(tree, catA, Record("Item a1", NodeKind::Item, kItemIcon));
        InsertNode(tree, catA, Record("Item a2", NodeKind::Item, kItemIcon));
        catA1 = InsertNode(tree, catA, Record("Cat A1", NodeKind::Category, kCategoryIcon));
        InsertNode(tree, catA1, Record("Item a11", NodeKind::Item, kItemIcon));
        catB = InsertNode(tree, root, Record("Cat B", NodeKind::Category, kCategoryIcon));
        InsertNode(tree, catB, Record("Item b1", NodeKind::Item, kItemIcon));
        InsertNode(tree, root, Record("Item r1", NodeKind::Item, kItemIcon));
    }
};

// The first place where the model does not show the tree, or an empty string.
QString MirrorFault(const PasswordTreeModel& model, const RecordTree& tree) {
    // Depth-first walk with an explicit stack that pairs each tree node with the index that should
    // stand for it. tree.Top() is paired with the invalid index, so its children are compared with
    // the model's top-level rows.
    std::vector<std::pair<const TreeNode*, QModelIndex>> pending{{tree.Top(), QModelIndex()}};
    while (!pending.empty()) {
        auto [node, index] = pending.back();
        pending.pop_back();
        // Row counts are compared before any child index is made, so index() is never asked for a
        // row the model does not report.
        if (model.rowCount(index) != static_cast<int>(node->childCount()))
            return QStringLiteral("row count below '%1'")
                .arg(QString::fromStdString(node->record().title));
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            const TreeNode* child = node->child(i);
            const QModelIndex childIndex = model.index(static_cast<int>(i), 0, index);
            // Each child is checked three ways: the index maps back to the same node, parent()
            // leads back to the index it was made from, and the display text equals the title. A
            // failure names the row and its parent, for example "row 2 below 'Cat A'".
            if (model.NodeFromIndex(childIndex) != child || model.parent(childIndex) != index ||
                childIndex.data().toString() != QString::fromStdString(child->record().title))
                return QStringLiteral("row %1 below '%2'")
                    .arg(i)
                    .arg(QString::fromStdString(node->record().title));
            // Only children that passed are queued, so the walk returns the first fault found and
            // never descends under an index that is already wrong.
            pending.emplace_back(child, childIndex);
        }
    }
    return {};
}

// Returns the first node in pre-order whose title matches, or nullptr if none does. The sample
// titles are unique, so the first match is the only one. ForEachPreOrder hands out const
// references, and the const_cast turns the match back into the mutable pointer the callers need.
TreeNode* FindTitle(RecordTree& tree, const std::string& title) {
    TreeNode* found = nullptr;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (found == nullptr && node.record().title == title)
            found = const_cast<TreeNode*>(&node);
    });
    return found;
}

}  // namespace

// Each private slot is one test case. A slot ending in _data fills the rows that the slot of the
// same name reads through QFETCH, and that slot runs once per row.
class TreeModelTest : public QObject {
    Q_OBJECT

  private slots:
    void followsEveryChangeOfTheTree();
    void persistentIndexesFollowSortedNodes();
    void recordEditRepaintsItsRow();
    void titleAndIcon_data();
    void titleAndIcon();
    void labelColourByKind_data();
    void labelColourByKind();
    void colourChangeReachesEveryRow();
};

// Every kind of change the store makes, under the model tester, each followed by a full
// comparison of the model with the tree.
void TreeModelTest::followsEveryChangeOfTheTree() {
    // The changes below all run on this one sample, in order, while a single model and view stay
    // attached to it.
    Sample s;
    PasswordTreeModel model(s.tree);
    // The tester checks the model's structure and every signal it emits as the changes arrive. In
    // QtTest mode, any rule the model breaks fails this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A view keeps persistent indexes and expanded state, as the program's tree does.
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    // The current index is put on the deepest item, so every change runs while the view holds a
    // persistent index two levels down.
    view.setCurrentIndex(model.IndexFromNode(FindTitle(s.tree, "Item a11")));

    // Sorts by title in descending order, so the alphabetical insertion order really moves. At top
    // level, for example, "Second root" goes ahead of "Root".
    const auto byTitle = [](const PasswordNode& a, const PasswordNode& b) {
        return a.title > b.title;
    };
    // Each change starts from the state the previous one left. For example, "remove" deletes Cat A
    // after Cat A has been copied into Cat B, and "insert into empty" runs only after "clear" has
    // emptied the tree.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"insert", [&] { InsertNode(s.tree, s.catB, Record("Item b2", NodeKind::Item)); }},
        {"insert at top level",
         [&] { InsertNode(s.tree, nullptr, Record("Second root", NodeKind::Root)); }},
        {"adopt several",
         [&] {
             // A second tree with two top-level nodes, one of them holding a child, is handed over
             // under Cat B in a single AdoptChildren call.
             RecordTree other;
             TreeNode* c = InsertNode(other, nullptr, Record("Imported", NodeKind::Category));
             InsertNode(other, c, Record("Imported item", NodeKind::Item));
             InsertNode(other, nullptr, Record("Imported 2", NodeKind::Category));
             s.tree.AdoptChildren(s.catB, other);
         }},
        {"copy branch", [&] { CopyBranch(s.tree, s.catA, s.catB, TVI_FIRST, false); }},
        {"move branch",
         [&] {
             // The move is a copy followed by deleting the source. s.catA1 is reassigned because
             // the old pointer is gone with the deleted branch, and later changes may still use
             // it.
             TreeNode* copy = CopyBranch(s.tree, s.catA1, s.root, TVI_LAST, true);
             DeleteBranch(s.tree, s.catA1);
             s.catA1 = copy;
         }},
        {"sort top level", [&] { s.tree.SortChildren(nullptr, byTitle); }},
        {"sort nested", [&] { s.tree.SortChildren(s.root, byTitle); }},
        {"edit record",
         [&] { s.tree.EditRecord(s.catB, [](PasswordNode& r) { r.title = "Cat B renamed"; }); }},
        {"remove", [&] { DeleteBranch(s.tree, s.catA); }},
        {"replace",
         [&] {
             // ReplaceWith swaps in the whole content of a freshly built sample while the view
             // still holds indexes into the old content.
             Sample other;
             s.tree.ReplaceWith(other.tree);
         }},
        {"clear", [&] { s.tree.Clear(); }},
        {"insert into empty", [&] { InsertNode(s.tree, nullptr, Record("New", NodeKind::Root)); }},
    };
    // A full comparison follows every change, and the message names the change that left the model
    // out of step, for example "after sort nested: row 0 below 'Root'".
    for (const auto& [name, change] : changes) {
        change();
        const QString fault = MirrorFault(model, s.tree);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(name, fault)));
    }
}

// Persistent indexes, the view's current index and its expanded state must all follow the nodes
// through a sort, not stay on the old row numbers.
void TreeModelTest::persistentIndexesFollowSortedNodes() {
    Sample s;
    PasswordTreeModel model(s.tree);
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    TreeNode* a11 = FindTitle(s.tree, "Item a11");
    view.setCurrentIndex(model.IndexFromNode(a11));

    // Every child of Cat A is held, plus Item a11 one level down inside Cat A1, which the sort
    // does not reorder.
    std::vector<std::pair<QPersistentModelIndex, const TreeNode*>> held;
    for (std::size_t i = 0; i < s.catA->childCount(); ++i)
        held.emplace_back(model.IndexFromNode(s.catA->child(i)), s.catA->child(i));
    held.emplace_back(model.IndexFromNode(a11), a11);

    // In descending order, Item a1, Item a2, Cat A1 becomes Item a2, Item a1, Cat A1. So the first
    // two swap rows, and Cat A1 keeps row 2.
    s.tree.SortChildren(
        s.catA, [](const PasswordNode& a, const PasswordNode& b) { return a.title > b.title; });
    QCOMPARE(s.catA->child(0)->record().title, std::string("Item a2"));  // really reordered
    for (const auto& [index, node] : held) {
        QCOMPARE(model.NodeFromIndex(index), node);
        QCOMPARE(index.row(), static_cast<int>(node->row()));
    }
    // The current index and Cat A1's expanded state belong to the view, so they survive only if
    // the model moves persistent indexes along with the rows.
    QCOMPARE(model.NodeFromIndex(view.currentIndex()), a11);
    QVERIFY(view.isExpanded(model.IndexFromNode(s.catA1)));
}

// An edit must emit exactly one dataChanged, and both its top-left and bottom-right corners must
// be the edited node's own index, so only that row is repainted.
void TreeModelTest::recordEditRepaintsItsRow() {
    Sample s;
    PasswordTreeModel model(s.tree);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    s.tree.EditRecord(s.catA1, [](PasswordNode& r) { r.title = "Renamed"; });
    QCOMPARE(changed.count(), 1);
    const QModelIndex index = model.IndexFromNode(s.catA1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), index);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), index);
    QCOMPARE(index.data().toString(), QStringLiteral("Renamed"));
}

// The rows cover both ends of the picture range. Icons 0 and 81 show a picture, while 82 and -1
// show none. The last row stores a raw title byte that is not valid UTF-8 and expects it to be
// shown as "é".
void TreeModelTest::titleAndIcon_data() {
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("hasPicture");
    QTest::newRow("first picture") << QByteArray("Bank") << 0 << "Bank" << true;
    QTest::newRow("last picture") << QByteArray("Mail") << 81 << "Mail" << true;
    QTest::newRow("past the strip") << QByteArray("x") << 82 << "x" << false;
    QTest::newRow("negative") << QByteArray("y") << -1 << "y" << false;
    QTest::newRow("code page text")
        << QByteArray("Caf\xE9") << 11 << QString::fromUtf8("Café") << true;
}

void TreeModelTest::titleAndIcon() {
    QFETCH(QByteArray, title);
    QFETCH(int, icon);
    QFETCH(QString, shown);
    QFETCH(bool, hasPicture);
    RecordTree tree;
    // The title goes in as raw bytes, so the model alone decides how they turn into text.
    TreeNode* node = InsertNode(tree, nullptr, Record(title.constData(), NodeKind::Item, icon));
    PasswordTreeModel model(tree);
    const QModelIndex index = model.IndexFromNode(node);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    // With no picture, DecorationRole gives an invalid QVariant, not an empty pixmap. Each picture
    // that is shown is 16 by 16.
    const QVariant picture = index.data(Qt::DecorationRole);
    QCOMPARE(picture.isValid(), hasPicture);
    if (hasPicture)
        QCOMPARE(qvariant_cast<QPixmap>(picture).size(), QSize(16, 16));
    // NodeRole hands back the node pointer itself, which is how code outside the model gets from
    // an index to a record.
    QCOMPARE(index.data(PasswordTreeModel::NodeRole).value<TreeNode*>(), node);
}

// By the row names, kinds 0, 1 and 2 are the root, category and item. The values -1 and 7 are
// kinds outside these, and they must get no colour. Colours are stored with red in the low byte:
// itemColour 0x00123456 is expected as red 0x56, green 0x34 and blue 0x12.
void TreeModelTest::labelColourByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour");  // invalid: the view's own text colour
    QTest::newRow("root") << 0 << QColor(0xFF, 0x00, 0x00);
    QTest::newRow("category") << 1 << QColor(0x17, 0x41, 0x60);
    QTest::newRow("item") << 2 << QColor(0x56, 0x34, 0x12);
    QTest::newRow("unset") << -1 << QColor();
    QTest::newRow("damaged") << 7 << QColor();
}

void TreeModelTest::labelColourByKind() {
    QFETCH(int, kind);
    QFETCH(QColor, colour);
    FileSettings settings;  // root 0x000000FF and category 0x00604117 by default
    settings.itemColour = 0x00123456;
    RecordTree tree;
    // The integer is cast straight to NodeKind, so the out-of-range rows reach the model exactly
    // as given.
    TreeNode* node = InsertNode(tree, nullptr, Record("n", static_cast<NodeKind>(kind)));
    PasswordTreeModel model(tree, &settings);
    const QVariant foreground = model.IndexFromNode(node).data(Qt::ForegroundRole);
    // For unknown kinds there is no ForegroundRole value at all, so the view falls back to its own
    // text colour.
    QCOMPARE(foreground.isValid(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(foreground.value<QBrush>().color(), colour);
}

// After Color Settings every label shows the new colour: every row is announced changed,
// nested ones included.
void TreeModelTest::colourChangeReachesEveryRow() {
    // After a colour change, every row must be announced, including rows nested under categories.
    // The check collects the nodes covered by every dataChanged range.
    Sample s;
    FileSettings settings;
    PasswordTreeModel model(s.tree, &settings);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // In the low-byte-red layout, 0x0000FF00 is pure green, so the nested Cat A1 must come out as
    // (0, 0xFF, 0).
    settings.categoryColour = 0x0000FF00;
    model.ColoursChanged();

    // A set counts a row that is announced twice only once. Matching it against Count(), which is
    // nine nodes in the sample, then means every node was covered.
    QSet<const TreeNode*> announced;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex first = signal.at(0).toModelIndex();
        const QModelIndex last = signal.at(1).toModelIndex();
        // A dataChanged range must stay under one parent, so every row between first and last is a
        // sibling and can be reached through siblingAtRow.
        QCOMPARE(first.parent(), last.parent());
        for (int row = first.row(); row <= last.row(); ++row)
            announced.insert(model.NodeFromIndex(first.siblingAtRow(row)));
    }
    QCOMPARE(announced.size(), static_cast<qsizetype>(s.tree.Count()));
    QCOMPARE(model.IndexFromNode(s.catA1).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(0, 0xFF, 0));
}

QTEST_MAIN(TreeModelTest)
#include "TreeModelTest.moc"
