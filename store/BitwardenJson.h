// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "store/ForeignTree.h"

namespace quillock {

// Bitwarden's unencrypted JSON export: folders become categories (a '/' in a folder's name
// nests it), items of type login and secure note become items, with their custom fields, web
// addresses and one-time code settings. Cards, identities and keys, and the password history,
// are not imported and are noted as losses.
class BitwardenJson {
  public:
    // Nesting deeper than this is refused; an export nests five levels at most.
    static constexpr std::size_t kMaxDepth = 32;

    // True when the bytes are a JSON object with an "items" member near its start.
    static bool Detect(std::string_view bytes) noexcept;

    // Throws StoreError (BadFormat) on JSON that cannot be parsed (naming the byte), an
    // encrypted export (asking for an unencrypted one), or a shape that is no Bitwarden export.
    static void Read(std::string_view bytes, const std::string& path, ForeignTree& tree);

  private:
    // The export's folders and items, once parsed.
    static void ReadItems(const nlohmann::json& root, const std::string& path, ForeignTree& tree);
};

}  // namespace quillock
