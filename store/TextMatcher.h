// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/CodePage.h"

namespace quillock {

// Looks for one text, ignoring case, in texts stored as code-page bytes. The bytes are compared
// as the Unicode characters they stand for, both sides lower-cased by ToLowerCase, without
// converting a field first: one table lookup per byte. Since every byte is one character, a
// match's offsets are byte offsets and character offsets at once. In UTF-8 texts (sealed files)
// offsets are byte offsets, and only ASCII letters ignore case.
class TextMatcher {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    // `text` is the text to look for, in any case.
    TextMatcher(std::u32string_view text, const CodePage& codePage);

    // The lower-cased text looked for.
    const std::u32string& text() const noexcept { return m_text; }

    // The offset of the first match that starts at `from` or later; npos when there is none.
    // An empty text matches at `from` while that lies within `bytes`.
    std::size_t Find(std::string_view bytes, std::size_t from = 0) const noexcept;
    bool FoundIn(std::string_view bytes) const noexcept { return Find(bytes) != npos; }

  private:
    std::u32string m_text;
    // The lower-cased character of every byte of the code page.
    std::array<char32_t, 256> m_lower{};
    // The bytes that can start a match.
    std::array<bool, 256> m_starts{};
    // False when some character of the text is none that the code page can hold in any case:
    // nothing can match then, and no field needs to be looked at.
    bool m_possible = true;
};

}  // namespace quillock
