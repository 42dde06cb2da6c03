// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quillock::cli {

// Makes text from a file or the command line safe to print on a terminal. A title or a value can
// hold any byte, and control characters would let a file move the cursor, recolour or retitle
// the terminal, or hide text: they are written as "\x1b" and the like instead. That covers the C0
// controls (U+0000 to U+001F), DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8),
// which many terminals obey as well; a byte that is not part of valid UTF-8 is written the same
// way. Everything else passes unchanged. `export` writes raw bytes and does not use this.
class TerminalText {
  public:
    // Appends `text`, escaped. Characters in `keep` (such as "\t") pass unchanged.
    static void AppendEscaped(std::string& out, std::string_view text, std::string_view keep = {});
    static std::string Escaped(std::string_view text, std::string_view keep = {});

    // Calls `visit(character, escape)` for each character of `text` in turn: `escape` is true
    // for a control character or a stray byte, whose code (a C1 control's code point, or the
    // byte) is then in `code`. The path syntax uses it to escape the same characters.
    template <typename Visit>
    static void ForEach(std::string_view text, Visit&& visit);

  private:
    // Length of the valid UTF-8 character at the start of `text`, or 0 when it is not one.
    static std::size_t CharacterLength(std::string_view text) noexcept;
};

template <typename Visit>
void TerminalText::ForEach(std::string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            visit(text.substr(i, 1), true, byte);
            ++i;
            continue;
        }
        if (byte < 0x80) {
            visit(text.substr(i, 1), false, byte);
            ++i;
            continue;
        }
        const std::size_t length = CharacterLength(text.substr(i));
        if (length == 0) {
            visit(text.substr(i, 1), true, byte);
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        const bool c1 = byte == 0xC2 && second < 0xA0;
        visit(text.substr(i, length), c1, c1 ? second : 0u);
        i += length;
    }
}

}  // namespace quillock::cli
