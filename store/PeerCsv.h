// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/ForeignTree.h"

namespace quillock {

// The comma-separated exports of other password managers, told apart by their header rows:
// KeePassXC, Bitwarden, Chrome (and Chromium) and 1Password 8.
class PeerCsv {
  public:
    enum class Layout { KeePassXc, Bitwarden, Chrome, OnePassword };

    // The layout whose header `header` is (names compared without case or surrounding blanks).
    static std::optional<Layout> LayoutOf(const std::vector<std::string>& header);

    // Reads the rows below the header into `tree`. Throws StoreError (BadFormat, naming the
    // line) on malformed quoting.
    static void Read(Layout layout, std::string_view text, const std::string& path,
                     ForeignTree& tree);
};

}  // namespace quillock
