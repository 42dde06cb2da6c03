// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TextMatcher.h"

#include "store/LowerCase.h"

namespace quillock {

namespace {

// In UTF-8 text a byte from 0x80 up is part of a character: it stands for itself, under a value
// no character has, so that a text's sequences match exactly (only ASCII letters ignore case).
constexpr char32_t kUtf8Byte = 0x110000;

}  // namespace

TextMatcher::TextMatcher(std::u32string_view text, const CodePage& codePage) {
    m_text.reserve(text.size());
    for (const char32_t c : text) {
        const char32_t lower = ToLowerCase(c);
        if (!codePage.IsUtf8() || lower < 0x80) {
            m_text.push_back(lower);
            continue;
        }
        // The UTF-8 bytes of the character, each as the value its byte matches.
        char buffer[4];
        std::size_t size = 0;
        if (lower < 0x800) {
            buffer[0] = static_cast<char>(0xC0 | (lower >> 6));
            size = 1;
        } else if (lower < 0x10000) {
            buffer[0] = static_cast<char>(0xE0 | (lower >> 12));
            buffer[1] = static_cast<char>(0x80 | ((lower >> 6) & 0x3F));
            size = 2;
        } else {
            buffer[0] = static_cast<char>(0xF0 | (lower >> 18));
            buffer[1] = static_cast<char>(0x80 | ((lower >> 12) & 0x3F));
            buffer[2] = static_cast<char>(0x80 | ((lower >> 6) & 0x3F));
            size = 3;
        }
        buffer[size++] = static_cast<char>(0x80 | (lower & 0x3F));
        for (std::size_t i = 0; i < size; ++i)
            m_text.push_back(kUtf8Byte + static_cast<unsigned char>(buffer[i]));
    }

    for (int b = 0; b < 256; ++b) {
        m_lower[b] = codePage.IsUtf8() && b >= 0x80
                         ? kUtf8Byte + static_cast<char32_t>(b)
                         : ToLowerCase(codePage.ToUnicode(static_cast<unsigned char>(b)));
        if (!m_text.empty())
            m_starts[b] = m_lower[b] == m_text.front();
    }
    for (const char32_t c : m_text) {
        bool held = false;
        for (int b = 0; b < 256 && !held; ++b)
            held = m_lower[b] == c;
        if (!held) {
            m_possible = false;
            break;
        }
    }
}

std::size_t TextMatcher::Find(std::string_view bytes, std::size_t from) const noexcept {
    const std::size_t length = m_text.size();
    if (!m_possible || from > bytes.size() || bytes.size() - from < length)
        return npos;
    if (length == 0)
        return from;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t lastStart = bytes.size() - length;
    for (std::size_t i = from; i <= lastStart; ++i) {
        if (!m_starts[data[i]])
            continue;
        std::size_t k = 1;
        while (k < length && m_lower[data[i + k]] == m_text[k])
            ++k;
        if (k == length)
            return i;
    }
    return npos;
}

}  // namespace quillock
