// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TitlePath.h"

#include <algorithm>

#include "store/TreeNode.h"

namespace quillock {

// Counts the earlier siblings with the same title and adds one. Under titles A, B, A, the second A
// is at row 2 and gets 2. A node with no parent gets 1.
std::size_t TitlePath::Occurrence(const TreeNode& node) {
    const TreeNode* parent = node.parent();
    if (parent == nullptr)
        return 1;
    std::size_t place = 1;
    for (std::size_t i = 0; i < node.row(); ++i) {
        if (parent->child(i)->record().title == node.record().title)
            ++place;
    }
    return place;
}

// Counts every sibling with the title, the node included. Only when there is more than one is the
// node numbered, so a unique title gives 0.
std::size_t TitlePath::SiblingIndex(const TreeNode& node) {
    const TreeNode* parent = node.parent();
    if (parent == nullptr)
        return 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->record().title == node.record().title)
            ++total;
    }
    return total > 1 ? Occurrence(node) : 0;
}

std::vector<TitlePath::Step> TitlePath::Of(const TreeNode& node) {
    std::vector<Step> steps;
    // Walks up from the node and stops below the top. The steps come out leaf first and are
    // reversed to run from the root down.
    for (const TreeNode* at = &node; at != nullptr && !at->isTop(); at = at->parent()) {
        // The root of the file is where paths start.
        if (at->parent()->isTop() && at->row() == 0)
            break;
        steps.push_back({at->record().title, SiblingIndex(*at)});
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

}  // namespace quillock
