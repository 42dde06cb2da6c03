// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "store/TreeListener.h"
#include "store/TreeNode.h"
#include "store/TreePosition.h"

namespace quillock {

// The records of one open file: a hidden top node whose children are the top-level records,
// categories to any depth below them, and items. Every change goes through this class, which
// tells its listeners before and after, so views never see a stale tree.
class RecordTree {
  public:
    RecordTree();
    RecordTree(const RecordTree&) = delete;
    RecordTree& operator=(const RecordTree&) = delete;
    ~RecordTree();

    // The hidden parent of the top-level records (the tree control's TVI_ROOT).
    TreeNode* Top() noexcept { return m_top.get(); }
    const TreeNode* Top() const noexcept { return m_top.get(); }
    // The first top-level record, normally the file's root; null when the tree is empty.
    TreeNode* FirstRoot() const noexcept { return m_top->firstChild(); }
    bool Empty() const noexcept { return !m_top->hasChildren(); }
    // Number of records in the whole tree.
    std::size_t Count() const noexcept { return m_count; }
    // True when the node belongs to this tree (the top counts).
    bool Owns(const TreeNode* node) const noexcept;

    // Inserts a new node holding `record` below `parent` (null: the top level), which must be a
    // node of this tree. Returns null, inserting nothing, when the position names a node that is
    // not a child of `parent`.
    TreeNode* Insert(TreeNode* parent, TreePosition position, const PasswordNode& record);
    // The same, taking the record over without copying it (a load inserts every record so).
    TreeNode* Insert(TreeNode* parent, TreePosition position, PasswordNode&& record);
    // Appends a new record as the last child of `parent` (null: the top level), which must be a
    // node of this tree, and lets `fill` write the record where it stays: a load makes each
    // record so, once, instead of making it and moving it into its node.
    template <class Fill>
    TreeNode* AppendBuilt(TreeNode* parent, Fill&& fill);
    // Removes the node with its whole subtree and frees their records.
    void Remove(TreeNode* node);
    // Removes every record.
    void Clear();
    // Replaces the whole content by that of `other`, which is left empty; one reset for listeners.
    void ReplaceWith(RecordTree& other);
    // Moves every top-level node of `other`, in order, to the end of `parent`'s children.
    // Returns false, moving nothing, when `parent` is not of this tree.
    bool AdoptChildren(TreeNode* parent, RecordTree& other);

    // Takes the node with its subtree out of the tree, keeping every record: the caller holds the
    // branch (an undoable removal keeps it so), and Attach puts the same nodes back.
    std::unique_ptr<TreeNode> Detach(TreeNode* node);
    // Puts a detached branch back as child number `row` of `parent` (null: the top level).
    TreeNode* Attach(TreeNode* parent, std::size_t row, std::unique_ptr<TreeNode> branch);
    // Puts several detached branches in a row from child number `row` on, with one notice.
    void AttachRange(TreeNode* parent, std::size_t row,
                     std::vector<std::unique_ptr<TreeNode>>& branches);
    // Takes `count` children from child number `row` on out of the tree, with one notice.
    std::vector<std::unique_ptr<TreeNode>> DetachRange(TreeNode* parent, std::size_t row,
                                                       std::size_t count);
    // Moves the node with its subtree so that it becomes child number `row` of `newParent`
    // (counted once it has left its old place). Nodes keep their addresses; listeners hear one
    // move. Returns false, moving nothing, for a move into the node's own branch or to where it
    // stands.
    bool Move(TreeNode* node, TreeNode* newParent, std::size_t row);
    // Puts the children of `parent` in the order given, which must hold exactly its children.
    void Reorder(TreeNode* parent, const std::vector<TreeNode*>& order);
    // Swaps the node's record with `record`, telling listeners before and after.
    void SwapRecord(TreeNode* node, PasswordNode& record);

    // A node that belongs to no tree yet, for building a branch to attach.
    static std::unique_ptr<TreeNode> NewNode(PasswordNode record);
    // Appends `child` to a node that is not in a tree (no listener hears it).
    static TreeNode* AppendDetached(TreeNode& parent, std::unique_ptr<TreeNode> child);
    // Calls `visit` with every record of a branch that belongs to no tree (one an edit keeps),
    // which may change them: no listener hears of it.
    static void ForEachDetachedRecord(TreeNode& branch,
                                      const std::function<void(PasswordNode&)>& visit);
    // A detached copy of the node with its whole subtree, at any depth.
    static std::unique_ptr<TreeNode> CloneBranch(const TreeNode& source);
    // Takes every top-level node out, leaving the tree empty; no listener hears it.
    std::vector<std::unique_ptr<TreeNode>> TakeTopLevel();

    void SetRecord(TreeNode* node, PasswordNode record);
    // Sets the node's identity and times; listeners are not told (no view shows them).
    static void SetStamp(TreeNode& node, const RecordStamp& stamp) noexcept { node.m_stamp = stamp; }
    // Changes the record in place through `edit`, telling listeners before and after.
    void EditRecord(TreeNode* node, const std::function<void(PasswordNode&)>& edit);

    // Reorders the children of `parent` by `less`; equal children keep their order.
    void SortChildren(TreeNode* parent,
                      const std::function<bool(const PasswordNode&, const PasswordNode&)>& less);

    // Listening changes nothing of the records, so a read-only tree takes listeners too.
    void AddListener(TreeListener* listener) const;
    void RemoveListener(TreeListener* listener) const;

    // Calls `visit` for every record in pre-order (the order of the file), with its depth
    // (top-level records have depth 0). Iterative, so any depth is safe.
    void ForEachPreOrder(
        const std::function<void(const TreeNode&, std::size_t depth)>& visit) const;

  private:
    TreeNode* AppendNode(TreeNode* parent, std::unique_ptr<TreeNode> node);
    template <typename F>
    void Notify(F&& f) {
        for (TreeListener* l : m_listeners)
            f(*l);
    }
  public:
    static std::size_t SubtreeSize(const TreeNode& node);

  private:
    std::unique_ptr<TreeNode> m_top;
    std::size_t m_count = 0;
    mutable std::vector<TreeListener*> m_listeners;
};

template <class Fill>
TreeNode* RecordTree::AppendBuilt(TreeNode* parent, Fill&& fill) {
    std::unique_ptr<TreeNode> node = NewNode(PasswordNode());
    fill(node->m_record);
    return AppendNode(parent, std::move(node));
}

}  // namespace quillock
