// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillock {

// Converts between the single-byte code page a password file keeps its texts in and UTF-8, the text
// encoding of this platform. Nothing is replaced silently: a character the code page cannot hold
// makes FromUtf8 fail.
//
// Utf8() stands for the texts of a sealed file, which are UTF-8 already: its conversions only
// check the text, and it holds every character.
class CodePage {
  public:
    // `name` is an iconv name, such as "WINDOWS-1252" (the default of every file so far).
    // Throws std::invalid_argument when iconv does not know it, or when it is not a single-byte
    // code page that agrees with ASCII.
    explicit CodePage(std::string name = "WINDOWS-1252");
    // The code page of a Windows code page number (1252, 1251, 437...), under the first of the
    // names "WINDOWS-<number>" and "CP<number>" that iconv knows. Throws std::invalid_argument
    // as the constructor does.
    static CodePage FromWindowsNumber(unsigned number);

    const std::string& name() const noexcept { return m_name; }
    // True for Utf8(): texts are UTF-8, and a byte is not a character.
    bool IsUtf8() const noexcept { return m_utf8; }
    // The texts of sealed files.
    static const CodePage& Utf8();

    // The UTF-8 form of code-page bytes. A byte the code page leaves undefined becomes U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;
    // The same, appended to `out`.
    void AppendAsUtf8(std::string& out, std::string_view bytes) const;
    // The code-page bytes of UTF-8 text; nullopt when the text is not valid UTF-8 or holds a
    // character the code page cannot hold.
    std::optional<std::string> FromUtf8(std::string_view utf8) const;

    // The character a byte of the code page stands for; U+FFFD where the code page leaves it
    // undefined. For Utf8(), an ASCII byte stands for itself and any other byte for no character
    // (U+FFFD): it is part of a sequence.
    char32_t ToUnicode(unsigned char byte) const noexcept { return m_toUnicode[byte]; }

    // The first character of UTF-8 text that the code page cannot hold; nullopt when it holds
    // them all. A malformed sequence counts as U+FFFD.
    std::optional<char32_t> FirstUnfit(std::string_view utf8) const;
    // The first byte of code-page text that the code page leaves undefined; nullopt when there
    // is none (always for Utf8(), whose texts are checked by FromUtf8).
    std::optional<unsigned char> FirstUndefined(std::string_view bytes) const;
    // A character as the user sees it in a message: "Ł" (U+0141); a control character by its
    // number alone.
    static std::string Describe(char32_t c);

    static bool IsValidUtf8(std::string_view text) noexcept;
    // The characters of UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
    static std::u32string Utf8ToUtf32(std::string_view utf8);
    // A code page for Windows-1252, made on first use.
    static const CodePage& Default();

  private:
    struct Utf8Tag {};
    explicit CodePage(Utf8Tag);

    std::string m_name;
    bool m_utf8 = false;
    std::array<char32_t, 256> m_toUnicode{};
    std::unordered_map<char32_t, char> m_fromUnicode;
};

}  // namespace quillock
