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

    // The UTF-8 form of code-page bytes. A byte the code page leaves undefined becomes U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;
    // The same, appended to `out`.
    void AppendAsUtf8(std::string& out, std::string_view bytes) const;
    // The code-page bytes of UTF-8 text; nullopt when the text is not valid UTF-8 or holds a
    // character the code page cannot hold.
    std::optional<std::string> FromUtf8(std::string_view utf8) const;

    // The character a byte of the code page stands for; U+FFFD where the code page leaves it
    // undefined.
    char32_t ToUnicode(unsigned char byte) const noexcept { return m_toUnicode[byte]; }

    static bool IsValidUtf8(std::string_view text) noexcept;
    // The characters of UTF-8 text; each byte of a malformed sequence becomes U+FFFD.
    static std::u32string Utf8ToUtf32(std::string_view utf8);
    // A code page for Windows-1252, made on first use.
    static const CodePage& Default();

  private:
    std::string m_name;
    std::array<char32_t, 256> m_toUnicode{};
    std::unordered_map<char32_t, char> m_fromUnicode;
};

}  // namespace quillock
