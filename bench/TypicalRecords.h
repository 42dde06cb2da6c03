// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "store/PasswordNode.h"

namespace quillock::bench {

// Printable ASCII text of `length` characters.
inline std::string RandomText(std::mt19937& rng, std::size_t length) {
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>(' ' + rng() % 95);
    return text;
}

// A record of typical size, the same in every benchmark: a 20-character title on every record;
// items add a 15-character user name, a 16-character password and 100 characters of notes.
// Other fields stay empty. `text(rng, length)` makes the texts (RandomText by default).
template <typename Text = decltype(&RandomText)>
PasswordNode MakeRecord(std::mt19937& rng, NodeKind kind, Text text = &RandomText) {
    PasswordNode record;
    record.kind = kind;
    record.title = text(rng, 20);
    if (kind == NodeKind::Item) {
        record.icon = kItemIcon;
        record.userName = text(rng, 15);
        record.password = text(rng, 16);
        record.notes = text(rng, 100);
    } else {
        record.icon = kCategoryIcon;
    }
    return record;
}

}  // namespace quillock::bench
