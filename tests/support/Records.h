// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "store/PasswordNode.h"

namespace quillock::testing_support {

// Records as the tests build their trees, with the pictures the program gives new ones.

inline PasswordNode Root(const std::string& title) {
    PasswordNode r;
    r.title = title;
    r.kind = NodeKind::Root;
    return r;
}

inline PasswordNode Category(const std::string& title, std::array<std::string, 4> names = {}) {
    PasswordNode r;
    r.title = title;
    r.kind = NodeKind::Category;
    r.icon = kCategoryIcon;
    r.customFields = std::move(names);
    return r;
}

inline PasswordNode Item(const std::string& title, const std::string& user = "",
                         const std::string& password = "") {
    PasswordNode r;
    r.title = title;
    r.userName = user;
    r.password = password;
    r.kind = NodeKind::Item;
    r.icon = kItemIcon;
    return r;
}

}  // namespace quillock::testing_support
