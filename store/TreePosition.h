// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillock {

class TreeNode;

// Where a new node goes among the children of its parent: first, last, or right after a sibling.
struct TreePosition {
    enum class Where { First, Last, After };
    Where where = Where::Last;
    const TreeNode* sibling = nullptr;

    static constexpr TreePosition AfterNode(const TreeNode* node) { return {Where::After, node}; }
};

// The names of the tree control's special positions, kept so callers read like the commands
// that use them.
inline constexpr TreePosition TVI_FIRST{TreePosition::Where::First, nullptr};
inline constexpr TreePosition TVI_LAST{TreePosition::Where::Last, nullptr};

}  // namespace quillock
