// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/FileSession.h"
#include "store/FormatImport.h"
#include "store/RecordTree.h"

namespace quillock {

// The other side of a merge, read from a file of any format the format table imports: a
// Quillock file (legacy or sealed, behind its password) or another manager's export. Its texts
// are in the open file's encoding (UTF-8 for a sealed file, the code page for a legacy one),
// whatever the source held them in.
struct MergeSource {
    // Null when the password prompt gave up.
    std::unique_ptr<RecordTree> tree;
    // The id of the format read (see FormatTable).
    std::string format;
    // What an export held that has no place in a record (history, attachments...).
    std::vector<std::string> notMerged;

    // Reads `source` for a merge into `session`'s open file; `source.codePage` is not used.
    // A record whose text the open file cannot hold (a character its code page lacks) refuses
    // the whole read with StoreError(InvalidEdit) naming it: leaving it out would make its
    // counterpart in the open file look deleted in the other copy. A format that is not a tree
    // of records (this program's header-less lines) is refused with StoreError(BadFormat).
    static MergeSource Read(const FormatImportSource& source, const FileSession& session);
};

}  // namespace quillock
