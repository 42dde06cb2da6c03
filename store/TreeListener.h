// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quillock {

class TreeNode;

// Told before and after every change of a RecordTree, so that a view can mirror the tree.
// Rows are positions among the children of `parent`; the tree's hidden top node stands for the
// top level. Ranges are inclusive, as item models count them.
class TreeListener {
  public:
    virtual ~TreeListener() = default;

    virtual void BeforeInsert(const TreeNode* /*parent*/, std::size_t /*first*/,
                              std::size_t /*last*/) {}
    virtual void AfterInsert(const TreeNode* /*parent*/, std::size_t /*first*/,
                             std::size_t /*last*/) {}
    virtual void BeforeRemove(const TreeNode* /*parent*/, std::size_t /*first*/,
                              std::size_t /*last*/) {}
    virtual void AfterRemove(const TreeNode* /*parent*/, std::size_t /*first*/,
                             std::size_t /*last*/) {}
    // The children of `parent` change their order; nodes keep their addresses.
    virtual void BeforeReorder(const TreeNode* /*parent*/) {}
    virtual void AfterReorder(const TreeNode* /*parent*/) {}
    // Child `from` of `fromParent` moves, with its subtree, to become child `to` of `toParent`
    // (counted once it has left its old place). Nodes keep their addresses.
    virtual void BeforeMove(const TreeNode* /*fromParent*/, std::size_t /*from*/,
                            const TreeNode* /*toParent*/, std::size_t /*to*/) {}
    virtual void AfterMove(const TreeNode* /*fromParent*/, std::size_t /*from*/,
                           const TreeNode* /*toParent*/, std::size_t /*to*/) {}
    // The whole content is replaced.
    virtual void BeforeReset() {}
    virtual void AfterReset() {}
    virtual void BeforeRecordChange(const TreeNode* /*node*/) {}
    virtual void AfterRecordChange(const TreeNode* /*node*/) {}
};

}  // namespace quillock
