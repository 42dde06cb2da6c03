// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillock {

// What a record stands for in the tree. The value is stored as a 32-bit int in the file and is
// taken from there as it stands, so a damaged file may carry values outside this list.
enum class NodeKind : std::int32_t {
    Unset = -1,  // freshly constructed; every record the program creates is set before insertion
    Root = 0,
    Category = 1,
    Item = 2,
};

// Record icons shared across the program: indices into the 82-picture strip.
inline constexpr std::int32_t kCategoryIcon = 34;
inline constexpr std::int32_t kItemIcon = 11;

// One record of the tree. Texts are bytes in the file's code page, exactly as stored.
// The members are in file order.
struct PasswordNode {
    std::string title;
    std::string userName;
    std::string password;
    std::string hintQuestion;
    std::string hintAnswer;
    std::string type;
    std::string notes;
    std::int32_t icon = 0;
    NodeKind kind = NodeKind::Unset;
    // On an item: the values of its four custom fields. On the root or a category: the names
    // of the custom fields of the items directly below it.
    std::array<std::string, 4> customFields;

    bool operator==(const PasswordNode&) const = default;
};

}  // namespace quillock
