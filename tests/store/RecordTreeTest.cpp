// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixtures.h"

namespace quillock {
namespace {

using namespace testing_support;

// Writes down every notification, to check that views would be told about each change.
class RecordingListener : public TreeListener {
  public:
    // Each entry is a marker, the parent's name and the first and last row. Markers ending in "?"
    // come from the Before calls, so one insert logs "+? R 1-1" and then "+ R 1-1".
    std::vector<std::string> log;
    void BeforeInsert(const TreeNode* p, std::size_t f, std::size_t l) override {
        Note("+?", p, f, l);
    }
    void AfterInsert(const TreeNode* p, std::size_t f, std::size_t l) override {
        Note("+", p, f, l);
    }
    void BeforeRemove(const TreeNode* p, std::size_t f, std::size_t l) override {
        Note("-?", p, f, l);
    }
    void AfterRemove(const TreeNode* p, std::size_t f, std::size_t l) override {
        Note("-", p, f, l);
    }
    // Reorder, reset and record-change notifications carry no row range, so only a marker and the
    // node's name are logged.
    void BeforeReorder(const TreeNode* p) override { log.push_back("sort? " + Name(p)); }
    void AfterReorder(const TreeNode* p) override { log.push_back("sort " + Name(p)); }
    void BeforeReset() override { log.push_back("reset?"); }
    void AfterReset() override { log.push_back("reset"); }
    void BeforeRecordChange(const TreeNode* n) override { log.push_back("edit? " + Name(n)); }
    void AfterRecordChange(const TreeNode* n) override { log.push_back("edit " + Name(n)); }

  private:
    // The top node has no record to take a title from, so it is logged as "top". Every other node
    // is logged by its record's title.
    static std::string Name(const TreeNode* n) { return n->isTop() ? "top" : n->record().title; }
    void Note(const char* what, const TreeNode* p, std::size_t f, std::size_t l) {
        log.push_back(std::string(what) + " " + Name(p) + " " + std::to_string(f) + "-" +
                      std::to_string(l));
    }
};

TEST(RecordTree, InsertNodeAppendsInOrderAndTellsListeners) {
    RecordTree tree;
    RecordingListener listener;
    tree.AddListener(&listener);
    // A nullptr parent puts R under the top node, which is why the log starts with "+? top 0-0".
    TreeNode* root = Add(tree, nullptr, "R", NodeKind::Root);
    Add(tree, root, "a", NodeKind::Item);
    TreeNode* b = Add(tree, root, "b", NodeKind::Item);
    // Shape prints a node's children, each with its own children in braces, so Shape of the top
    // gives "R{a,b}". Count takes R, a and b but not the top.
    EXPECT_EQ(Shape(tree.Top()), "R{a,b}");
    EXPECT_EQ(tree.Count(), 3u);
    EXPECT_EQ(b->row(), 1u);
    EXPECT_EQ(b->parent(), root);
    // Each insert is announced before and after, with the one new row as both first and last. a
    // lands at row 0 of R and b at row 1.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"+? top 0-0", "+ top 0-0", "+? R 0-0",
                                                      "+ R 0-0", "+? R 1-1", "+ R 1-1"}));
    // A default-constructed record starts with kind Unset and icon 0.
    PasswordNode fresh;
    EXPECT_EQ(fresh.kind, NodeKind::Unset);
    EXPECT_EQ(fresh.icon, 0);
}

TEST(RecordTree, CopyBranchCopiesTheWholeSubtreeDeeplyWithoutTouchingTheSource) {
    SampleTree s;
    // Copying C1 to the end of R adds C1, I1 and I2 again, so the count rises from the sample's 7
    // nodes to 10.
    TreeNode* copy = CopyBranch(s.tree, s.C1, s.R, TVI_LAST, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Shape(s.tree.Top()), "R{C1{I1,I2},C2{I3},I4,C1{I1,I2}}");
    EXPECT_EQ(copy->record(), s.C1->record());
    EXPECT_TRUE(SameSubtrees(copy, s.C1));
    EXPECT_EQ(s.tree.Count(), 10u);

    // Editing the copy's first child must leave the source's I1 as it was, which shows the records
    // were copied rather than shared.
    s.tree.EditRecord(copy->child(0), [](PasswordNode& r) { r.password = "changed"; });
    EXPECT_EQ(s.I1->record().password, Record("I1", NodeKind::Item).password);
}

TEST(RecordTree, CopyBranchPositions) {
    const struct {
        const char* name;
        TreePosition (*position)(SampleTree&);
        const char* shape;
    } cases[] = {
        {"first", [](SampleTree&) { return TVI_FIRST; }, "I4,C1{I1,I2},C2{I3},I4"},
        {"last", [](SampleTree&) { return TVI_LAST; }, "C1{I1,I2},C2{I3},I4,I4"},
        {"after C1", [](SampleTree& s) { return TreePosition::AfterNode(s.C1); },
         "C1{I1,I2},I4,C2{I3},I4"},
    };
    for (const auto& c : cases) {
        SampleTree s;
        // Each case gets a fresh SampleTree because a successful copy changes it. I4 is copied
        // into R at the case's position, and the original I4 stays where it was.
        EXPECT_NE(CopyBranch(s.tree, s.I4, s.R, c.position(s), false), nullptr) << c.name;
        EXPECT_EQ(Shape(s.R), c.shape) << c.name;
    }
}

TEST(RecordTree, CopyBranchRefusalsAndTheSamePlaceTest) {
    SampleTree s;
    const std::string before = Shape(s.tree.Top());
    const struct {
        const char* name;
        TreeNode* source;
        TreeNode* parent;
        bool samePlace;
        TreeNode* expected;
    } cases[] = {
        {"null source", nullptr, s.R, false, nullptr},
        {"null parent", s.C1, nullptr, false, nullptr},
        {"into itself", s.C1, s.C1, false, nullptr},
        {"into its child", s.R, s.C2, false, nullptr},
        {"root into a grandchild", s.R, s.I1, true, nullptr},
        {"onto itself, same place on", s.C1, s.C1, true, s.C1},
        {"onto its parent, same place on", s.I3, s.C2, true, s.I3},
        {"root onto the top, same place on", s.R, s.tree.Top(), true, s.R},
    };
    // Every case must leave the shape unchanged. With samePlace on, copying a node onto itself or
    // onto its current parent returns the source node itself, while a root into its own grandchild
    // is still refused.
    for (const auto& c : cases) {
        EXPECT_EQ(CopyBranch(s.tree, c.source, c.parent, TVI_LAST, c.samePlace), c.expected)
            << c.name;
        EXPECT_EQ(Shape(s.tree.Top()), before) << c.name;
    }
    // A position that is not a child of the new parent is refused too.
    EXPECT_EQ(CopyBranch(s.tree, s.I4, s.C1, TreePosition::AfterNode(s.I3), false), nullptr);
    EXPECT_EQ(Shape(s.tree.Top()), before);
}

TEST(RecordTree, MovingIsCopyThenDeleteAndTheTopLevelTakesCopies) {
    SampleTree s;
    // C1 is not C2's parent, so samePlace does not apply and a real copy comes back. Deleting the
    // source afterwards completes the move.
    TreeNode* moved = CopyBranch(s.tree, s.C2, s.C1, TVI_LAST, true);
    ASSERT_NE(moved, s.C2);
    DeleteBranch(s.tree, s.C2);
    EXPECT_EQ(Shape(s.tree.Top()), "R{C1{I1,I2,C2{I3}},I4}");

    // The moved copy goes under the top node as a second top-level entry after R.
    TreeNode* top = CopyBranch(s.tree, moved, s.tree.Top(), TVI_LAST, false);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->parent()->isTop());
    EXPECT_EQ(Shape(s.tree.Top()), "R{C1{I1,I2,C2{I3}},I4},C2{I3}");
}

TEST(RecordTree, DeleteBranchRemovesTheSubtreeAndRenumbersSiblings) {
    SampleTree s;
    RecordingListener listener;
    s.tree.AddListener(&listener);
    // C1 goes with I1 and I2, so 7 nodes become 4, and C2 and I4 move up to rows 0 and 1.
    DeleteBranch(s.tree, s.C1);
    EXPECT_EQ(Shape(s.tree.Top()), "R{C2{I3},I4}");
    EXPECT_EQ(s.tree.Count(), 4u);
    EXPECT_EQ(s.C2->row(), 0u);
    EXPECT_EQ(s.I4->row(), 1u);
    // The whole branch is announced as one removal of R's row 0, not one per descendant.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"-? R 0-0", "- R 0-0"}));
}

TEST(RecordTree, SortIsStableAndEveryChangeIsAnnounced) {
    RecordTree tree;
    TreeNode* root = Add(tree, nullptr, "R", NodeKind::Root);
    // Each record's type is the first letter of its title, so "a2" and "a1" tie under the
    // comparator.
    for (const char* t : {"b", "a2", "c", "a1"}) {
        PasswordNode r = Record(t, NodeKind::Item);
        r.type = std::string(1, t[0]);
        InsertNode(tree, root, r);
    }
    RecordingListener listener;
    tree.AddListener(&listener);
    tree.SortChildren(root,
                      [](const PasswordNode& a, const PasswordNode& b) { return a.type < b.type; });
    // The sort compares type only, so a2 and a1 keep their insert order and a2 stays first.
    EXPECT_EQ(Shape(root), "a2,a1,b,c");
    for (std::size_t i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(root->child(i)->row(), i);
    // SetRecord announces the change with the old title before and the new title after, so the log
    // reads "edit? a2" then "edit z".
    tree.SetRecord(root->child(0), Record("z", NodeKind::Item));
    tree.Clear();
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(tree.Count(), 0u);
    // The listener was added after the inserts, so only the sort, the edit and the clear appear.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"sort? R", "sort R", "edit? a2", "edit z",
                                                      "reset?", "reset"}));
}

TEST(RecordTree, AnyDepthIsCopiedWalkedAndFreedWithoutRecursion) {
    RecordTree tree;
    TreeNode* node = Add(tree, nullptr, "R", NodeKind::Root);
    TreeNode* first = node;
    // This makes 200000 nested levels, so a walk that recursed once per level would need that many
    // nested calls.
    for (int i = 0; i < 200000; ++i)
        node = Add(tree, node, "C", NodeKind::Category);
    TreeNode* copy = CopyBranch(tree, first, tree.Top(), TVI_LAST, false);
    ASSERT_NE(copy, nullptr);
    // The chain is R plus 200000 categories, which is 200001 nodes, and the copy under the top
    // doubles that.
    EXPECT_EQ(tree.Count(), 2u * 200001u);
    std::size_t deepest = 0;
    tree.ForEachPreOrder(
        [&](const TreeNode&, std::size_t depth) { deepest = std::max(deepest, depth); });
    // Depth counts from R at 0, so the last category in the chain sits at depth 200000.
    EXPECT_EQ(deepest, 200000u);
    // Deleting the original chain leaves only the copy's 200001 nodes.
    DeleteBranch(tree, first);
    EXPECT_EQ(tree.Count(), 200001u);
}

}  // namespace
}  // namespace quillock
