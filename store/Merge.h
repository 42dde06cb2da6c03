// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/Edit.h"
#include "store/FieldCipher.h"
#include "store/MergeChange.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"

namespace quillock {

class RandomSource;

// Brings the changes of another copy of the open file into it: the copy a sync tool kept when
// two computers changed the file between syncs, or another manager's export of the same
// records.
//
// Records that carry identities on both sides (see RecordStamp) are matched by them, wherever
// they stand: a record changed on one side takes that side's version and stamp; one changed on
// both sides from the same version keeps both, the other's beside it titled "<title> (from
// <other name>, <date>)"; a record standing elsewhere follows the side that changed it later.
// Records without identities are matched by their path of titles, siblings of one title by
// their place among them; equal ones are the same record, differing ones are both kept as
// above, and nothing is deleted. A record only the other copy has is added; one only the open
// file has is listed as deleted there, and removed only when the caller asks.
//
// The comparison changes nothing: Changes() lists what differs, for the user to see first, and
// MakeEdit gives the one edit (named "Merge") that the open file's session applies, so Undo
// takes the whole merge back. The merge owns the other copy's records and wipes them when it
// goes. The open tree must not change between the comparison and MakeEdit.
class Merge {
  public:
    // Compares `local` with `other`, whose file name (in the text of the open file) goes into
    // the titles of kept versions. `nowMs` (ms since 1970 UTC) dates versions whose own time is
    // unknown; `random` gives kept versions identities of their own.
    Merge(const RecordTree& local, std::unique_ptr<RecordTree> other, std::string otherName,
          std::int64_t nowMs, RandomSource& random);
    Merge(const Merge&) = delete;
    Merge& operator=(const Merge&) = delete;
    ~Merge();

    const std::vector<MergeChange>& Changes() const noexcept { return m_changes; }
    std::size_t Count(MergeChange::Kind kind) const noexcept;
    const RecordTree& Other() const noexcept { return *m_other; }
    const std::string& OtherName() const noexcept { return m_otherName; }

    // The whole merge as one edit of the open file: additions, moves and the other's versions,
    // kept versions beside their records, and the records deleted in the other copy only with
    // `deleteMissing`. An edit that changes nothing when nothing differs.
    Edit MakeEdit(bool deleteMissing = false) const;

    // The title a kept version of `other` gets.
    std::string KeptTitle(const TreeNode& other) const;

    // Reads a Quillock file, legacy or sealed, for a merge, behind its password (see
    // ReadPasswordFile); null when the prompt gave up. Its settings are dropped.
    static std::unique_ptr<RecordTree> ReadQuillockFile(const std::string& path,
                                                        const PasswordPrompt& prompt,
                                                        const SealedPasswordPrompt& sealedPrompt,
                                                        const FieldCipher& cipher);
    // The date of a time in ms since 1970 UTC, as "YYYY-MM-DD".
    static std::string DateOf(std::int64_t ms);

  private:
    void Compare();
    void Match(const TreeNode& other, const TreeNode* local);
    void Decide(const TreeNode& other, const TreeNode& local);
    bool KeptAlready(const TreeNode& other, const TreeNode& local) const;
    void ListDeleted();
    // The parent the node has once the moves decided so far are made.
    const TreeNode* PlannedParent(const TreeNode* node) const;

    const RecordTree& m_local;
    std::unique_ptr<RecordTree> m_other;
    std::string m_otherName;
    std::int64_t m_now;
    RandomSource& m_random;
    bool m_localHasIds = false;
    bool m_otherHasIds = false;
    std::vector<MergeChange> m_changes;
    // Records of the other copy and the open file's records they were matched with.
    std::unordered_map<const TreeNode*, const TreeNode*> m_matched;
    std::unordered_map<const TreeNode*, const TreeNode*> m_matchedLocal;  // local -> other
    // Open file's records that the merge moves, and where to.
    std::unordered_map<const TreeNode*, const TreeNode*> m_moveTo;
};

}  // namespace quillock
