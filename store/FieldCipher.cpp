// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FieldCipher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/Secrets.h"

namespace quillock {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Every byte's two lowercase hex characters, so encoding is one table load per byte.
constexpr std::array<char, 512> MakeHexPairs() {
    std::array<char, 512> pairs{};
    for (int b = 0; b < 256; ++b) {
        pairs[2 * b] = kHexDigits[b >> 4];
        pairs[2 * b + 1] = kHexDigits[b & 15];
    }
    return pairs;
}
constexpr std::array<char, 512> kHexPairs = MakeHexPairs();

// True for the lowercase hex digits only. Uppercase ones are not: the files never hold them, and a
// field that does is damaged.
constexpr std::array<bool, 256> MakeHexDigitSet() {
    std::array<bool, 256> digits{};
    for (int i = 0; i < 16; ++i)
        digits[static_cast<unsigned char>(kHexDigits[i])] = true;
    return digits;
}
constexpr std::array<bool, 256> kIsHexDigit = MakeHexDigitSet();

#if !defined(__SSE2__)
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Eight characters as one word, the first in the lowest byte.
inline std::uint64_t LoadLe64(const char* p) noexcept {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, sizeof word);
    } else {
        for (int i = 7; i >= 0; --i)
            word = (word << 8) | static_cast<unsigned char>(p[i]);
    }
    return word;
}

// Four bytes from one word, the lowest first.
inline void StoreLe32(std::uint8_t* p, std::uint32_t word) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &word, sizeof word);
    } else {
        for (int i = 0; i < 4; ++i, word >>= 8)
            p[i] = static_cast<std::uint8_t>(word);
    }
}

// The four bytes that eight hex characters stand for (the characters as LoadLe64 gives them, the
// bytes in the order StoreLe32 takes them), each character in its own byte of the word. Sets
// high bits in `invalid` for any character that is not a lowercase hex digit.
inline std::uint32_t DecodeHex8(std::uint64_t chars, std::uint64_t& invalid) noexcept {
    // For a character below 0x80, adding 0x80 - c sets its high bit exactly when it is c or
    // above, and carries nothing into the next character. A digit or letter is one that is at or
    // above an odd number of the bounds '0', '9' + 1, 'a' and 'f' + 1. A character of 0x80 or
    // above is invalid by itself; what its carries do to the others only spoils a result that
    // is dropped.
    const auto atLeast = [chars](unsigned c) { return chars + kEachByte * (0x80 - c); };
    invalid |= chars | ~(atLeast('0') ^ atLeast('9' + 1) ^ atLeast('a') ^ atLeast('f' + 1));
    // A digit's value is its low four bits; a letter's is that plus 9 ('a' is 0x61, and only the
    // letters have bit 6 set).
    std::uint64_t v = (chars & (kEachByte * 0x0F)) + ((chars >> 6) & kEachByte) * 9;
    // Join each pair of values into a byte, then close the gaps between the bytes.
    v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFF;
    return static_cast<std::uint32_t>(v | (v >> 16));
}
#endif

#if defined(__SSE2__)
// Sixteen hex characters into the eight bytes of one block, with SSE2 (which every x86-64
// processor has). Clears bits of `valid` for any character that is not a lowercase hex digit.
inline void DecodeBlockSse2(const char* in, std::uint8_t* out, __m128i& valid) noexcept {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // A digit's value is c - '0' (0 to 9), a letter's c - 'a' + 10 (10 to 15); a saturating
    // subtraction tells which of the two lies in its range.
    const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i letter = _mm_sub_epi8(chars, _mm_set1_epi8('a'));
    const __m128i zero = _mm_setzero_si128();
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_subs_epu8(digit, _mm_set1_epi8(9)), zero);
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_subs_epu8(letter, _mm_set1_epi8(5)), zero);
    valid = _mm_and_si128(valid, _mm_or_si128(isDigit, isLetter));
    const __m128i values =
        _mm_or_si128(_mm_and_si128(isDigit, digit),
                     _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // Each 16-bit lane holds a pair: the high nibble's value in its low byte, the low nibble's
    // in its high byte. Join them into the lane's low byte, then pack the lanes into bytes.
    const __m128i joined =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(values, 4), _mm_set1_epi16(0x00F0)),
                     _mm_srli_epi16(values, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(joined, joined));
}
#endif

// Decodes the whole blocks of a field's hex into `out`, which has room for hex.size() / 16 * 8
// bytes. Returns false when any character is not a lowercase hex digit, the characters of an
// incomplete last block included; only an odd last character is not looked at.
bool DecodeBlocks(std::string_view hex, std::uint8_t* out) noexcept {
    const std::size_t blocks = hex.size() / 16;
    const char* in = hex.data();
#if defined(__SSE2__)
    __m128i validLanes = _mm_set1_epi8(-1);
    for (std::size_t i = 0; i < blocks; ++i, in += 16, out += 8)
        DecodeBlockSse2(in, out, validLanes);
    bool valid = _mm_movemask_epi8(validLanes) == 0xFFFF;
#else
    std::uint64_t invalid = 0;
    for (std::size_t i = 0; i < blocks; ++i, in += 16, out += 8) {
        StoreLe32(out, DecodeHex8(LoadLe64(in), invalid));
        StoreLe32(out + 4, DecodeHex8(LoadLe64(in + 8), invalid));
    }
    bool valid = (invalid & kHighBits) == 0;
#endif
    for (std::size_t i = blocks * 16; i < hex.size() / 2 * 2; ++i)
        valid &= kIsHexDigit[static_cast<unsigned char>(hex[i])];
    return valid;
}

// Length of a deciphered text: up to its first NUL.
std::size_t TextLength(const std::uint8_t* bytes, std::size_t size) noexcept {
    if (size == 0)
        return 0;
    const void* nul = std::memchr(bytes, 0, size);
    return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes) : size;
}

// Makes room for `size` bytes in a batch buffer, whose every byte is in use as far as the vector
// knows: the batch keeps its own count of the bytes that hold fields, so adding one never fills
// the room with zeros first. When the buffer must move, the old memory, which may hold the texts
// of earlier records, is wiped before it is freed.
void Reserve(std::vector<std::uint8_t>& bytes, std::size_t used, std::size_t size) {
    if (size <= bytes.size())
        return;
    std::vector<std::uint8_t> larger(std::max(size, 2 * bytes.size()));
    if (used > 0)
        std::memcpy(larger.data(), bytes.data(), used);
    WipeBytes(bytes.data(), bytes.size());
    bytes.swap(larger);
}

std::span<const std::uint8_t> KeyBytes(std::string_view key) {
    if (key.empty() || key.size() > 72)
        throw std::invalid_argument("a field key must have 1 to 72 bytes");
    return {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()};
}

}  // namespace

FieldCipher::FieldCipher(std::string_view key) : m_engine(KeyBytes(key)) {}

const FieldCipher& FieldCipher::Default() {
    static const FieldCipher cipher;
    return cipher;
}

void FieldCipher::EncryptAppend(std::string_view text, std::string& out) const {
    const std::size_t padded = HexLength(text.size()) / 2;
    const std::size_t start = out.size();
    out.resize(start + 2 * padded);
    // Build the padded plaintext in the first half of the room, encipher it in place, then spread
    // it into hex from the back so no byte is overwritten before it is read.
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data() + start);
    std::memcpy(bytes, text.data(), text.size());
    std::memset(bytes + text.size(), 0, padded - text.size());
    m_engine.EncryptEcb(bytes, padded / 8);
    char* hex = out.data() + start;
    for (std::size_t i = padded; i-- > 0;) {
        const std::size_t b = bytes[i];
        hex[2 * i + 1] = kHexPairs[2 * b + 1];
        hex[2 * i] = kHexPairs[2 * b];
    }
}

std::string FieldCipher::Encrypt(std::string_view text) const {
    std::string out;
    EncryptAppend(text, out);
    return out;
}

std::string FieldCipher::Decrypt(std::string_view hex) const {
    // Most fields decode on the stack; the text is then made at its exact length, so a short
    // one stays within the string's own small buffer.
    const std::size_t size = hex.size() / 16 * 8;
    std::uint8_t local[256];
    std::unique_ptr<std::uint8_t[]> large;
    std::uint8_t* bytes = local;
    if (size > sizeof local) {
        large.reset(new std::uint8_t[size]);
        bytes = large.get();
    }
    if (!DecodeBlocks(hex, bytes)) {
        WipeBytes(bytes, size);
        return {};
    }
    m_engine.DecryptEcb(bytes, size / 8);
    std::string text(reinterpret_cast<const char*>(bytes), TextLength(bytes, size));
    WipeBytes(bytes, size);
    return text;
}

bool FieldCipher::IsValidHex(std::string_view hex) noexcept {
    for (std::size_t i = 0; i < hex.size() / 2 * 2; ++i) {
        if (!kIsHexDigit[static_cast<unsigned char>(hex[i])])
            return false;
    }
    return true;
}

bool DecryptBatch::Add(std::string_view hex) {
    const std::size_t offset = m_used;
    const std::size_t size = hex.size() / 16 * 8;
    Reserve(m_bytes, m_used, offset + size);
    if (DecodeBlocks(hex, m_bytes.data() + offset)) {
        m_fields.push_back({offset, size});
        m_used = offset + size;
        return true;
    }
    m_fields.push_back({offset, 0});
    return false;
}

void DecryptBatch::DropFrom(std::size_t index) noexcept {
    if (index >= m_fields.size())
        return;
    m_used = m_fields[index].offset;
    m_fields.resize(index);
}

void DecryptBatch::Decipher(const FieldCipher& cipher) noexcept {
    cipher.m_engine.DecryptEcb(m_bytes.data(), m_used / 8);
}

void DecryptBatch::Wipe() noexcept {
    // The whole buffer, the bytes that a longer batch left past the current end included.
    WipeBytes(m_bytes.data(), m_bytes.size());
    Clear();
}

std::string_view DecryptBatch::Text(std::size_t index) const noexcept {
    const Field& field = m_fields[index];
    const std::uint8_t* bytes = m_bytes.data() + field.offset;
    return {reinterpret_cast<const char*>(bytes), TextLength(bytes, field.size)};
}

void EncryptBatch::Add(std::string_view text) {
    const std::size_t offset = m_used;
    const std::size_t size = FieldCipher::HexLength(text.size()) / 2;
    Reserve(m_bytes, m_used, offset + size);
    std::uint8_t* bytes = m_bytes.data() + offset;
    if (!text.empty())
        std::memcpy(bytes, text.data(), text.size());
    // The NUL and the zero padding to whole blocks.
    std::memset(bytes + text.size(), 0, size - text.size());
    m_fields.push_back({offset, size});
    m_used = offset + size;
}

void EncryptBatch::Encipher(const FieldCipher& cipher) noexcept {
    cipher.m_engine.EncryptEcb(m_bytes.data(), m_used / 8);
}

void EncryptBatch::Wipe() noexcept {
    WipeBytes(m_bytes.data(), m_bytes.size());
    Clear();
}

void EncryptBatch::WriteHex(std::size_t index, char* out) const noexcept {
    const Field& field = m_fields[index];
    const std::uint8_t* bytes = m_bytes.data() + field.offset;
    for (std::size_t i = 0; i < field.size; ++i)
        std::memcpy(out + 2 * i, &kHexPairs[2 * std::size_t{bytes[i]}], 2);
}

std::string EncryptField(std::string_view text) {
    return FieldCipher::Default().Encrypt(text);
}

std::string DecryptField(std::string_view hex) {
    return FieldCipher::Default().Decrypt(hex);
}

}  // namespace quillock
