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
    // Removes the node with its whole subtree and frees their records.
    void Remove(TreeNode* node);
    // Removes every record.
    void Clear();
    // Replaces the whole content by that of `other`, which is left empty; one reset for listeners.
    void ReplaceWith(RecordTree& other);
    // Moves every top-level node of `other`, in order, to the end of `parent`'s children.
    // Returns false, moving nothing, when `parent` is not of this tree.
    bool AdoptChildren(TreeNode* parent, RecordTree& other);

    void SetRecord(TreeNode* node, PasswordNode record);
    // Changes the record in place through `edit`, telling listeners before and after.
    void EditRecord(TreeNode* node, const std::function<void(PasswordNode&)>& edit);

    // Reorders the children of `parent` by `less`; equal children keep their order.
    void SortChildren(TreeNode* parent,
                      const std::function<bool(const PasswordNode&, const PasswordNode&)>& less);

    void AddListener(TreeListener* listener);
    void RemoveListener(TreeListener* listener);

    // Calls `visit` for every record in pre-order (the order of the file), with its depth
    // (top-level records have depth 0). Iterative, so any depth is safe.
    void ForEachPreOrder(
        const std::function<void(const TreeNode&, std::size_t depth)>& visit) const;

  private:
    template <typename F>
    void Notify(F&& f) {
        for (TreeListener* l : m_listeners)
            f(*l);
    }
    static std::size_t SubtreeSize(const TreeNode& node);

    std::unique_ptr<TreeNode> m_top;
    std::size_t m_count = 0;
    std::vector<TreeListener*> m_listeners;
};

}  // namespace quillock
