// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TreeNode.h"

#include "store/Secrets.h"

namespace quillock {

TreeNode::~TreeNode() {
    // A record's texts go with it.
    WipeRecord(m_record);
    // Tear the subtree down with a work list instead of recursion, so that no depth of nesting
    // (a damaged file can describe any) runs out of stack.
    std::vector<std::unique_ptr<TreeNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<TreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
}

bool TreeNode::isWithin(const TreeNode* ancestor) const noexcept {
    for (const TreeNode* n = this; n != nullptr; n = n->m_parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

void TreeNode::renumberFrom(std::size_t first) noexcept {
    for (std::size_t i = first; i < m_children.size(); ++i)
        m_children[i]->m_row = i;
}

}  // namespace quillock
