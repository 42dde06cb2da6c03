// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillock {

// Finds the copies that sync tools leave beside a file when two computers changed it between
// syncs, named after it:
//   Syncthing           safe.sync-conflict-20261213-101500-ABCDEFG.qlk
//   Nextcloud/ownCloud  safe (conflicted copy 2026-12-13 101500).qlk, with the user's name before
//                       the date in some versions; older ownCloud: safe_conflict-20261213-101500.qlk
//   Dropbox             safe (conflicted copy 2026-12-13).qlk, safe (Ann's conflicted copy
//                       2026-12-13).qlk, either with " (1)" and so on after it
class ConflictCopies {
  public:
    // Whether `candidate` is the name of a conflict copy of the file named `fileName` (names
    // only, no folders).
    static bool IsCopyOf(std::string_view candidate, std::string_view fileName);
    // The full paths of the regular files beside `path` that are its conflict copies, sorted by
    // name. A folder that cannot be read gives none.
    static std::vector<std::string> Find(const std::string& path);
};

}  // namespace quillock
