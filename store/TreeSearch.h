// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "store/CodePage.h"
#include "store/RecordTree.h"
#include "store/SearchOutcome.h"
#include "store/SearchState.h"

namespace quillock {

// The text SearchTree looks for: `text` without blanks (spaces, tabs, line breaks) at either end.
std::string_view TrimmedSearchText(std::string_view text) noexcept;

// One Find Next: looks for `text` (UTF-8; blanks at either end do not count, case never does)
// from the node where `state` left off and returns the next match.
//
// The walk starts at `selected` when `fromCurrent` is set and a node is selected, otherwise at
// the tree's first record, and goes through the tree in pre-order. In the start node it goes on
// after the field `state` names; in each further node it tests the title, then on an item the
// user name, password, hint question, hint answer and type, then the custom fields, then (with
// `searchNotes`) the notes from the end of the last notes match. `state` is moved on; the tree
// is never changed, and what the view must do (select, expand) is in the outcome.
//
// Before calling, the view removes any selection in the notes pane. After a Found it selects
// the outcome's node anew (the list and the notes then mark the match from `state`), and after
// either Found or Finished it expands the outcome's `expand` nodes and scrolls the selection
// into view. The two outcomes that change nothing (no records, blank text) ask for nothing.
SearchOutcome SearchTree(SearchState& state, const RecordTree& tree, TreeNode* selected,
                         std::string_view text, bool searchNotes, bool fromCurrent,
                         const CodePage& codePage = CodePage::Default());

}  // namespace quillock
