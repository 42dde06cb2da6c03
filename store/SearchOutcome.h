// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "store/SearchState.h"

namespace quillock {

class TreeNode;

// What one Find Next came to, for the tree view to carry out and the Find dialog to show.
struct SearchOutcome {
    enum class Result {
        NoRecords,  // the tree is empty; nothing changed
        BlankText,  // the text is empty once trimmed; nothing changed
        Found,      // `node` holds a match
        Finished,   // the walk reached the end of the tree without a match
    };

    Result result = Result::NoRecords;
    // The line the Find dialog shows.
    std::string message;
    // On Found: the node to select. The view selects it anew even when it is selected already,
    // so that the field list and the notes refill and mark the match.
    TreeNode* node = nullptr;
    // The nodes the walk went through without a match that have children, in walk order: the
    // view expands them (on Found and on Finished alike), as a walk through an outline opens
    // what it passes.
    std::vector<TreeNode*> expand;
    // On Found in a field: its index (SearchState::m_nFoundField); -1 for a match in the notes.
    int field = -1;
    // On Found in the notes: the match in the stored notes, as byte offsets.
    NotesRange notes;

    bool ChangedNothing() const noexcept {
        return result == Result::NoRecords || result == Result::BlankText;
    }
    bool InNotes() const noexcept { return result == Result::Found && field < 0; }
};

}  // namespace quillock
