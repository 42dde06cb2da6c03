// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/InterchangeFormat.h"

namespace quillock {

// Every format the program reads or writes besides opening its own files, in the order the
// menus list them. The companion's --format values, the window's Import and Export menus and
// their file filters all come from here.
class FormatTable {
  public:
    static constexpr std::string_view kKdbxMessage =
        "This is a KeePass database. Export it from KeePassXC or KeePass as XML (File > Export) "
        "and import that file.";

    static const std::vector<InterchangeFormat>& All();
    // The format of an id; nullptr when there is none.
    static const InterchangeFormat* Find(std::string_view id);

    // The format of a file by its content: a sealed or legacy password file, KeePass 2 XML, a
    // Bitwarden JSON export, a CSV whose header is known, else this program's own lines (tab-
    // separated when the first line holds a tab and no comma). Throws StoreError (BadFormat) for
    // a KeePass database (kKdbxMessage) and a zip archive, which need another export.
    static const InterchangeFormat& Detect(std::string_view bytes, const std::string& path);

    // "keepass-xml, keepassxc-csv, ..." of the formats that import, or export.
    static std::string Ids(bool importing);
};

}  // namespace quillock
