#pragma once

#include "store/RecordTree.h"

namespace quillock {

// Puts a copy of `record` into the tree as the last child of `parent` (null: the top level).
// Never selects or expands anything. Returns the new node, or null when the tree refuses.
TreeNode* InsertNode(RecordTree& tree, TreeNode* parent, const PasswordNode& record);

// Copies `source` with its whole subtree below `newParent` (the tree's Top() for the top
// level) at `insertAfter`. With `samePlaceTest` on, a copy onto the source itself or onto its own
// parent does nothing and returns the source. A copy into the source's own branch is refused
// (null), as is a null source or parent. Moving is this copy followed by DeleteBranch.
TreeNode* CopyBranch(RecordTree& tree, TreeNode* source, TreeNode* newParent,
                     TreePosition insertAfter, bool samePlaceTest);

// Removes the node and frees the records of its whole subtree.
void DeleteBranch(RecordTree& tree, TreeNode* node);

}  // namespace quillock
