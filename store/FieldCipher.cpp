#include "store/FieldCipher.h"

#include <array>
#include <cstring>
#include <stdexcept>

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

// The value of a lowercase hex digit, or -1 for any other character (uppercase included: the
// files never hold it, and a field that does is damaged).
constexpr std::array<std::int8_t, 256> MakeNibbles() {
    std::array<std::int8_t, 256> nibbles{};
    for (auto& n : nibbles)
        n = -1;
    for (int i = 0; i < 16; ++i)
        nibbles[static_cast<unsigned char>(kHexDigits[i])] = static_cast<std::int8_t>(i);
    return nibbles;
}
constexpr std::array<std::int8_t, 256> kNibbles = MakeNibbles();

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
    const std::size_t n = hex.size() / 2;
    std::string out(n, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
    int invalid = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = kNibbles[in[2 * i]];
        const int lo = kNibbles[in[2 * i + 1]];
        invalid |= hi | lo;  // any -1 sets the sign bit
        bytes[i] = static_cast<std::uint8_t>((static_cast<unsigned>(hi) << 4) |
                                             (static_cast<unsigned>(lo) & 15));
    }
    if (invalid < 0)
        return {};
    const std::size_t whole = n / 8 * 8;
    m_engine.DecryptEcb(bytes, whole / 8);
    const void* nul = std::memchr(bytes, 0, whole);
    out.resize(nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes)
                   : whole);
    return out;
}

std::string EncryptField(std::string_view text) {
    return FieldCipher::Default().Encrypt(text);
}

std::string DecryptField(std::string_view hex) {
    return FieldCipher::Default().Decrypt(hex);
}

}  // namespace quillock
