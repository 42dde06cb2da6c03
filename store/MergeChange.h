// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "store/RecordField.h"

namespace quillock {

class TreeNode;

// One difference a merge found between the open file and another copy of it.
struct MergeChange {
    enum class Kind {
        Added,           // a record only the other copy has; it is added
        Changed,         // the other copy changed the record since; its version is taken
        Moved,           // the other copy moved the record later than this one did; it follows
        DeletedInOther,  // a record the other copy no longer has; removed only when asked
        Conflict,        // both copies changed the record; the other version is kept beside it
    };
    Kind kind = Kind::Added;
    // The record in the open file; null for Added.
    const TreeNode* local = nullptr;
    // Its version in the other copy; null for DeletedInOther.
    const TreeNode* other = nullptr;
    // Changed and Conflict: the fields the versions hold differently.
    std::vector<RecordField> fields;
};

}  // namespace quillock
