#pragma once

#include <string>
#include <string_view>

#include "store/Blowfish.h"

namespace quillock {

// The key every password and template file has always been enciphered with. The program reads
// the key from its settings; this is that setting's default, and the one place it is written.
inline constexpr std::string_view kDefaultFieldKey = "5E17C24A9B0F46daC8E3B1704F2D96A5";

// Enciphers the texts of a password file: Blowfish in ECB mode over the text, a NUL and zero
// padding to whole blocks, stored as lowercase hex. Keyed once at construction and reused.
class FieldCipher {
  public:
    // Throws std::invalid_argument for a key that Blowfish cannot take (empty or over 72 bytes).
    explicit FieldCipher(std::string_view key = kDefaultFieldKey);

    // The hex text of `text`: 16 characters for every started 8 bytes of text plus its NUL.
    std::string Encrypt(std::string_view text) const;
    // Appends the hex text of `text` to `out`.
    void EncryptAppend(std::string_view text, std::string& out) const;
    // The text of a hex text. Anything but "0"-"9" and "a"-"f" in it gives an empty string; an odd
    // last character and an incomplete last block are ignored.
    std::string Decrypt(std::string_view hex) const;

    // Length of the hex text that Encrypt gives for a text of `length` bytes.
    static constexpr std::size_t HexLength(std::size_t length) noexcept {
        return (length / 8 + 1) * 16;
    }

    // A cipher under kDefaultFieldKey, keyed on first use.
    static const FieldCipher& Default();

  private:
    Blowfish m_engine;
};

// Field encryption with the default key.
std::string EncryptField(std::string_view text);
std::string DecryptField(std::string_view hex);

}  // namespace quillock
