// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/PasswordNode.h"

namespace quillock {

// What command enabling depends on: the open file and the tree's selection.
struct CommandState {
    bool fileOpen = false;      // a file is open
    bool pathSet = false;       // the open file has a path
    bool hasSelection = false;  // the tree has a caret item
    NodeKind selectedKind = NodeKind::Unset;
    bool canUndo = false;  // the open file has an edit to take back
    bool canRedo = false;  // ... or one taken back to make again

    bool operator==(const CommandState&) const = default;
};

// When a command may run.
enum class EnableRule {
    Always,
    FileOpen,
    FileOpenWithPath,
    FileOpenWithSelection,
    FileOpenRootOrCategory,
    FileOpenCategory,
    FileOpenItem,
    FileOpenCategoryOrItem,
    Selection,  // the file state is not looked at
    CanUndo,
    CanRedo,
};

// One pure function decides every command's enabling from the state.
bool IsAllowedByRule(EnableRule rule, const CommandState& state) noexcept;

}  // namespace quillock
