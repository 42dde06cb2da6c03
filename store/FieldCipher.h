// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Whether Decrypt takes `hex` as it is, rather than reading it as empty.
    static bool IsValidHex(std::string_view hex) noexcept;

    // Length of the hex text that Encrypt gives for a text of `length` bytes.
    static constexpr std::size_t HexLength(std::size_t length) noexcept {
        return (length / 8 + 1) * 16;
    }

    // A cipher under kDefaultFieldKey, keyed on first use.
    static const FieldCipher& Default();

  private:
    friend class DecryptBatch;
    friend class EncryptBatch;

    Blowfish m_engine;
};

// Deciphers many fields together (a reader gives it the fields of a few hundred records). Each
// field's hex is decoded into one buffer as the field is added, and a single pass of the cipher
// then runs over the blocks of all of them: fields are mostly one to three blocks long, and one
// long pass lets the cipher work on several blocks at the same time. Each field's text is
// exactly what FieldCipher::Decrypt gives for its hex.
class DecryptBatch {
  public:
    DecryptBatch() = default;
    DecryptBatch(const DecryptBatch&) = delete;
    DecryptBatch& operator=(const DecryptBatch&) = delete;
    // The deciphered texts do not outlive the batch.
    ~DecryptBatch() { Wipe(); }

    // Forgets the fields added so far; their memory is kept for the next ones.
    void Clear() noexcept {
        m_fields.clear();
        m_used = 0;
    }
    // Decodes the hex of one more field. Returns false when the hex is not valid (the field then
    // reads as empty, as FieldCipher::Decrypt gives it).
    bool Add(std::string_view hex);
    // Forgets the fields from the `index`th on (those of a record that turned out cut short).
    void DropFrom(std::size_t index) noexcept;
    // Deciphers every field added since the last Clear.
    void Decipher(const FieldCipher& cipher) noexcept;
    // Overwrites all the memory the batch has used, then forgets the fields.
    void Wipe() noexcept;

    std::size_t Count() const noexcept { return m_fields.size(); }
    // The text of the field added as the `index`th, once deciphered; valid until the next Add or
    // Clear.
    std::string_view Text(std::size_t index) const noexcept;

  private:
    struct Field {
        std::size_t offset;
        std::size_t size;  // whole blocks only; 0 for a field whose hex is damaged
    };
    std::vector<Field> m_fields;
    // Grown, never shrunk; the fields take its first m_used bytes.
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_used = 0;
};

// Enciphers the fields of one record together, for the same reason as DecryptBatch: the texts
// are padded into one buffer and enciphered in a single pass. Each field's hex is exactly what
// FieldCipher::Encrypt gives for its text.
class EncryptBatch {
  public:
    EncryptBatch() = default;
    EncryptBatch(const EncryptBatch&) = delete;
    EncryptBatch& operator=(const EncryptBatch&) = delete;
    // The texts given to the batch do not outlive it.
    ~EncryptBatch() { Wipe(); }

    void Clear() noexcept {
        m_fields.clear();
        m_used = 0;
    }
    // Adds one more text, with its NUL and zero padding to whole blocks.
    void Add(std::string_view text);
    // Enciphers every text added since the last Clear.
    void Encipher(const FieldCipher& cipher) noexcept;
    // Overwrites all the memory the batch has used, then forgets the texts.
    void Wipe() noexcept;

    std::size_t Count() const noexcept { return m_fields.size(); }
    // Length of the hex of the `index`th text: FieldCipher::HexLength of its length.
    std::size_t HexLength(std::size_t index) const noexcept { return 2 * m_fields[index].size; }
    // Writes the hex of the `index`th text, once enciphered, to `out`, which has room for
    // HexLength(index) characters.
    void WriteHex(std::size_t index, char* out) const noexcept;

  private:
    struct Field {
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Field> m_fields;
    // Grown, never shrunk; the texts take its first m_used bytes.
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_used = 0;
};

// Field encryption with the default key.
std::string EncryptField(std::string_view text);
std::string DecryptField(std::string_view hex);

}  // namespace quillock
