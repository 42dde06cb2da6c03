// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TreeOperations.h"

#include <utility>
#include <vector>

#include "store/FileSession.h"

namespace quillock {

TreeNode* InsertNode(RecordTree& tree, TreeNode* parent, const PasswordNode& record) {
    return tree.Insert(parent, TVI_LAST, record);
}

TreeNode* CopyBranch(RecordTree& tree, TreeNode* source, TreeNode* newParent,
                     TreePosition insertAfter, bool samePlaceTest) {
    if (source == nullptr || newParent == nullptr || !tree.Owns(newParent))
        return nullptr;
    if (samePlaceTest && (newParent == source || newParent == source->parent()))
        return source;
    // The new parent itself counts: nothing may be copied into its own branch.
    if (newParent->isWithin(source))
        return nullptr;

    TreeNode* copy = tree.Insert(newParent, insertAfter, source->record());
    if (copy == nullptr)
        return nullptr;

    // Copy the descendants in sibling order, level by level through a work list, so the copy
    // has the source's shape at any depth without recursion.
    std::vector<std::pair<const TreeNode*, TreeNode*>> pending{{source, copy}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < from->childCount(); ++i) {
            const TreeNode* child = from->child(i);
            TreeNode* childCopy = tree.Insert(to, TVI_LAST, child->record());
            if (childCopy != nullptr && child->hasChildren())
                pending.emplace_back(child, childCopy);
        }
    }
    return copy;
}

void DeleteBranch(RecordTree& tree, TreeNode* node) {
    tree.Remove(node);
}

TreeNode* InsertNode(FileSession& session, TreeNode* parent, const PasswordNode& record) {
    return session.Apply(Edit::Insert(parent, TVI_LAST, record)).node;
}

bool MayMoveBranch(const RecordTree& tree, const TreeNode* node, const TreeNode* newParent) {
    if (node == nullptr || newParent == nullptr || node->isTop() || newParent->isTop() ||
        !tree.Owns(node) || !tree.Owns(newParent))
        return false;
    if (newParent == node->parent() || newParent->isWithin(node))
        return false;
    switch (node->kind()) {
        case NodeKind::Item:
            return newParent->kind() == NodeKind::Category;
        case NodeKind::Category:
            return newParent->kind() == NodeKind::Root || newParent->kind() == NodeKind::Category;
        default:
            return false;  // the root never moves, nor does a record of no known kind
    }
}

}  // namespace quillock
