// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/PasswordNode.h"
#include "store/SecretString.h"

namespace quillock {

class TreeNode;

// Where an item keeps its one-time code settings (an "otpauth://" address): in the custom field
// that its category names "TOTP", or else in a line of its notes that starts with "otpauth://".
// Importers and the set-up command write it there; the field list, the companion and the codes
// read it from there. Texts are the file's bytes; an address is plain ASCII, which every code
// page holds.
class TotpField {
  public:
    // The custom field name that marks the field.
    static constexpr std::string_view kFieldName = "TOTP";

    // The address `item` holds, taken from the field when that is filled in and otherwise from
    // the first notes line that starts with "otpauth://" (blanks before it allowed). Nothing when
    // `item` is not an item or holds neither.
    static std::optional<SecretString> Find(const TreeNode& item);
    // The custom field of `category` (the root or a category) named "TOTP", case and blanks
    // around the name aside.
    static std::optional<std::size_t> NamedIndex(const PasswordNode& category);

    // Where a new address for an item goes.
    struct Placement {
        enum class Kind {
            Field,      // the custom field its category names "TOTP"
            NewField,   // a custom field no item below the category uses: named "TOTP" first
            NotesLine,  // a line of the notes: the one that holds an address, or a new one
        };
        Kind kind = Kind::NotesLine;
        std::size_t field = 0;  // for Field and NewField
    };
    // The category's field when it names one; else a custom field that has no name in the
    // category and no value in any item below it (so no item shows a value under a new name);
    // else the notes. An item with no category above it keeps the address in its notes.
    static Placement PlaceFor(const TreeNode& item);

    // Writes `address` where `placement` says: into the item's field, or over the notes line
    // that holds an address, or as a new last line of the notes. NewField also names the field
    // in `category` (the item's parent record), which the caller writes back as well.
    static void Apply(const Placement& placement, PasswordNode& category, PasswordNode& item,
                      std::string_view address);
};

}  // namespace quillock
