#include "store/TextMatcher.h"

#include "store/LowerCase.h"

namespace quillock {

TextMatcher::TextMatcher(std::u32string_view text, const CodePage& codePage) {
    m_text.reserve(text.size());
    for (const char32_t c : text)
        m_text.push_back(ToLowerCase(c));

    for (int b = 0; b < 256; ++b) {
        m_lower[b] = ToLowerCase(codePage.ToUnicode(static_cast<unsigned char>(b)));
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
