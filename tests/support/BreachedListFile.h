// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "store/BreachedList.h"

namespace quillock::testing_support {

// A line of the public list of breached passwords: the upper-case hex SHA-1 of `password`
// (UTF-8), a colon and how often it was seen.
inline std::string BreachedLine(std::string_view password, unsigned long long count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (const unsigned char byte : BreachedList::Sha1(password)) {
        line += kHex[byte >> 4];
        line += kHex[byte & 15];
    }
    return line + ":" + std::to_string(count);
}

// Writes `lines` at `path` as the list is downloaded: ordered by hash, each ending in CR LF.
inline void WriteBreachedList(const std::string& path, std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

}  // namespace quillock::testing_support
