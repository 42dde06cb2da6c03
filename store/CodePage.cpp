// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace quillock {
namespace {

// The character that stands for anything that cannot be converted or decoded; ToUnicode,
// FirstUnfit and FirstUndefined all read this value as "no character".
constexpr char32_t kReplacement = 0xFFFD;

// Appends the standard UTF-8 form of one code point, one to four bytes chosen by its size: U+00E9
// gives 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9 (0x80 | the low six bits 0x29).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing it; returns -1 for a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
long DecodeUtf8(std::string_view s, std::size_t& pos) {
    // The caller must keep pos below s.size(); every loop in this file checks that before calling.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // The lead byte sets how many continuation bytes follow, the bits it adds itself, and the
    // smallest value that length may encode. That smallest value is what refuses overlong forms.
    int extra;
    char32_t c;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (10xxxxxx), or 0xF8 and above, cannot start a sequence.
        return -1;
    }
    // The sequence needs `extra` bytes after pos. One cut off at the end of the text is malformed
    // and is not read past the end.
    if (s.size() - pos <= static_cast<std::size_t>(extra))
        return -1;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80)
            return -1;
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, which is below the two-byte minimum 0x80, so it is refused as overlong.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    // pos moves only on success, so a caller that gets -1 decides for itself how far to skip.
    pos += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(c);
}

// Only the high bit is checked. Such text reads the same in UTF-8 and in every code page this
// class accepts.
bool IsAscii(std::string_view text) noexcept {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

// The byte table and the reverse map are complete only after the loop. A byte that only starts a
// character, or an ASCII byte that does not map to itself, throws before then.
CodePage::CodePage(std::string name) : m_name(std::move(name)) {
    // Learn the code page once, byte by byte, so conversions are table lookups afterwards.
    iconv_t cd = ::iconv_open("UTF-32LE", m_name.c_str());
    // iconv_open reports failure as (iconv_t)-1, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("unknown code page \"" + m_name + "\"");
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        // Each byte starts from a reset converter (the iconv call with null input below), so
        // nothing left from the previous byte can combine with this one.
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The second call lets out what a converter holds back to combine with what follows
        // (Windows-1258 keeps each base letter waiting for a diacritic).
        const bool converted =
            ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
            ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        // errno is read only when the conversion failed. EINVAL means the input ended inside a
        // character.
        if (!converted && errno == EINVAL) {
            // A byte that only starts a character: a double-byte code page such as 932, whose
            // texts this class cannot take byte by byte.
            ::iconv_close(cd);
            throw std::invalid_argument("code page \"" + m_name +
                                        "\" is not a single-byte code page");
        }
        // A byte counts as defined only when it became exactly one UTF-32 unit (4 bytes). A failed
        // conversion, or one that gave more than one character, falls back to U+FFFD.
        const bool ok = converted && sizeof out - outLeft == 4;
        // UTF-32LE puts the low byte first: byte 0x41 gives 41 00 00 00, which is 0x41.
        const char32_t c = ok ? static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                                      (static_cast<char32_t>(out[3]) << 24))
                              : kReplacement;
        // This ASCII check is what lets AppendAsUtf8, FromUtf8 and FirstUnfit pass bytes below
        // 0x80 through unchanged.
        if (b < 0x80 && c != static_cast<char32_t>(b)) {
            ::iconv_close(cd);
            throw std::invalid_argument("code page \"" + m_name +
                                        "\" is not an 8-bit ANSI code page");
        }
        m_toUnicode[b] = c;
        // Only bytes from 0x80 up go into the reverse map, because ASCII never needs a lookup.
        // When two bytes give the same character, emplace keeps the lower byte.
        if (ok && b >= 0x80)
            m_fromUnicode.emplace(c, static_cast<char>(b));
    }
    ::iconv_close(cd);
}

// No iconv is used here. A byte of UTF-8 text is not a character on its own, so only ASCII bytes
// map to themselves, and m_fromUnicode stays empty because m_utf8 makes every conversion bypass
// it.
CodePage::CodePage(Utf8Tag) : m_name("UTF-8"), m_utf8(true) {
    for (int b = 0; b < 256; ++b)
        m_toUnicode[b] = b < 0x80 ? static_cast<char32_t>(b) : kReplacement;
}

// Built on the first call only. C++ runs this initialisation once, even when several threads call.
const CodePage& CodePage::Utf8() {
    static const CodePage page{Utf8Tag{}};
    return page;
}

// Each name is opened only to learn whether iconv knows it. The constructor then does all the
// checks, so a known name that is not a single-byte ANSI code page still throws from there.
CodePage CodePage::FromWindowsNumber(unsigned number) {
    const std::string names[] = {"WINDOWS-" + std::to_string(number),
                                 "CP" + std::to_string(number)};
    for (const std::string& name : names) {
        iconv_t cd = ::iconv_open("UTF-32LE", name.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            ::iconv_close(cd);
            return CodePage(name);
        }
    }
    throw std::invalid_argument("this system cannot convert code page " + std::to_string(number) +
                                " (iconv knows neither " + names[0] + " nor " + names[1] + ")");
}

// The default argument makes this a Windows-1252 page, built once on first use.
const CodePage& CodePage::Default() {
    static const CodePage page;
    return page;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
    std::string out;
    AppendAsUtf8(out, bytes);
    return out;
}

void CodePage::AppendAsUtf8(std::string& out, std::string_view bytes) const {
    // Every code page taken here agrees with ASCII (the constructor checks it), and most texts
    // are plain ASCII: those need no conversion at all.
    if (IsAscii(bytes) || (m_utf8 && IsValidUtf8(bytes))) {
        out.append(bytes);
        return;
    }
    if (m_utf8) {
        // Bytes that are not UTF-8 cannot come from this program; they show as U+FFFD.
        for (char32_t c : Utf8ToUtf32(bytes))
            AppendUtf8(out, c);
        return;
    }
    // Each byte becomes at least one UTF-8 byte, so the input size is a lower bound on what gets
    // added.
    out.reserve(out.size() + bytes.size());
    for (char ch : bytes)
        AppendUtf8(out, m_toUnicode[static_cast<unsigned char>(ch)]);
}

// For a code page, each character is looked up in the reverse map the constructor built. The first
// malformed sequence or unmapped character makes the whole result nullopt, so no partial text is
// returned.
std::optional<std::string> CodePage::FromUtf8(std::string_view utf8) const {
    if (IsAscii(utf8))
        return std::string(utf8);
    if (m_utf8) {
        if (!IsValidUtf8(utf8))
            return std::nullopt;
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const long c = DecodeUtf8(utf8, pos);
        if (c < 0)
            return std::nullopt;
        // Bytes below 0x80 are the same in every accepted code page, as the constructor checked.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const auto it = m_fromUnicode.find(static_cast<char32_t>(c));
        if (it == m_fromUnicode.end())
            return std::nullopt;
        out.push_back(it->second);
    }
    return out;
}

// Stops at the first problem, which Describe can turn into a message. For Utf8() only a malformed
// sequence counts, since that page holds every character.
std::optional<char32_t> CodePage::FirstUnfit(std::string_view utf8) const {
    if (IsAscii(utf8))
        return std::nullopt;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const long c = DecodeUtf8(utf8, pos);
        if (c < 0)
            return kReplacement;
        if (c >= 0x80 && !m_utf8 && !m_fromUnicode.contains(static_cast<char32_t>(c)))
            return static_cast<char32_t>(c);
    }
    return std::nullopt;
}

// Checks raw bytes against the table. Bytes that iconv could not turn into exactly one character
// read as U+FFFD there.
std::optional<unsigned char> CodePage::FirstUndefined(std::string_view bytes) const {
    if (m_utf8)
        return std::nullopt;
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (m_toUnicode[byte] == kReplacement)
            return byte;
    }
    return std::nullopt;
}

// U+0141 gives "Ł" (U+0141). %04X pads to at least four hex digits, and even U+10FFFF fits in the
// 16-byte buffer.
std::string CodePage::Describe(char32_t c) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    // A control character would do things to a terminal or vanish in a message box.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == kReplacement)
        return number;
    std::string shown = "\"";
    AppendUtf8(shown, c);
    return shown + "\" (" + number + ")";
}

bool CodePage::IsValidUtf8(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        if (DecodeUtf8(text, pos) < 0)
            return false;
    }
    return true;
}

std::u32string CodePage::Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    // A text never has more characters than bytes.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const long c = DecodeUtf8(utf8, pos);
        if (c < 0) {
            out.push_back(kReplacement);
            // Skipping a single byte makes each byte of a malformed sequence yield its own U+FFFD,
            // and a valid sequence right after it still decodes.
            ++pos;
        } else {
            out.push_back(static_cast<char32_t>(c));
        }
    }
    return out;
}

}  // namespace quillock
