// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "store/CodePage.h"
#include "store/ExportOutput.h"
#include "store/ForeignTree.h"
#include "store/RecordTree.h"

namespace quillock {

// The KeePass 2 XML export, which KeePassXC and KeePass 2 write and import. Groups are
// categories and entries items; what this program keeps beyond the standard strings travels as
// the strings "Hint Question", "Hint Answer" and "Type", custom fields keyed by their category's
// names, and "Quillock."-keyed CustomData items (a category's field names and icon, an item's
// icon), so a file exported and imported again gives back every field.
class KeePassXml {
  public:
    // Deeper element nesting than this is refused.
    static constexpr std::size_t kMaxElementDepth = ForeignTree::kMaxDepth + 16;

    // True when the bytes look like XML whose root element is KeePassFile.
    static bool Detect(std::string_view bytes) noexcept;

    // Reads an export into `tree`: the root group becomes a category, entries' History and the
    // recycle bin group are left out (noted as losses). Throws StoreError (BadFormat) naming the
    // line of malformed XML, a wrong root element or nesting beyond kMaxElementDepth.
    static void Read(std::string_view bytes, const std::string& path, ForeignTree& tree);

    // Writes the records of `tree`, whose texts are in `codePage`.
    static ExportOutput Write(const RecordTree& tree, const CodePage& codePage);
};

}  // namespace quillock
