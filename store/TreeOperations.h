// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/RecordTree.h"

// Tree building for the store's own readers and tests, and the rule of where a branch may move.
// Program code changes an open file only through FileSession edits.

namespace quillock {

class FileSession;

// Adds a copy of `record` as the last child of `parent` (null: the top level) of the open file,
// as one edit. Returns the new node.
TreeNode* InsertNode(FileSession& session, TreeNode* parent, const PasswordNode& record);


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

// Whether `node` may move with its branch below `newParent`, as a drag in the window or the
// companion's mv moves it: an item into a category, a category into the root or another
// category, never the root, never into its own branch or onto its own parent.
bool MayMoveBranch(const RecordTree& tree, const TreeNode* node, const TreeNode* newParent);

}  // namespace quillock
