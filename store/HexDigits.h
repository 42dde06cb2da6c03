// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace quillock {

// The value of one hex digit, either case; -1 for any other character.
constexpr int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte written as the two hex digits at `pos` of `text` (as in "%2F" or "\x2f" after their
// lead-in); -1 when the text ends before them or either is no hex digit.
constexpr int HexByteAt(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size() || text.size() - pos < 2)
        return -1;
    const int high = HexDigitValue(text[pos]);
    const int low = HexDigitValue(text[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace quillock
