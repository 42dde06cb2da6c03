// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

namespace quillock::cli {

// Checks UTF-8 one character at a time for ForEach, which AppendEscaped uses to turn control
// characters and stray bytes into "\x" escapes; Escaped wraps AppendEscaped to build a new string.
std::size_t TerminalText::CharacterLength(std::string_view text) noexcept {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `text` must not be empty; ForEach only calls this with at least one byte left.
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size check comes before reading at(1), so a cut-off sequence such as a lone E2 at the
    // end returns 0 rather than reading past the text.
    if (text.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    }
    return length;
}

void TerminalText::AppendEscaped(std::string& out, std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789abcdef";
    ForEach(text, [&](std::string_view character, bool escape, unsigned code) {
        if (escape &&
            !(character.size() == 1 && keep.find(character[0]) != std::string_view::npos)) {
            out += "\\x";
            // A C1 control arrives with its second byte as the code, which equals its code point:
            // C2 9B is written as "\x9b".
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            out += character;
        }
    });
}

std::string TerminalText::Escaped(std::string_view text, std::string_view keep) {
    std::string out;
    AppendEscaped(out, text, keep);
    return out;
}

}  // namespace quillock::cli
