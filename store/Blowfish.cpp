#include "store/Blowfish.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace quillock {
namespace {

#include "store/BlowfishTables.inc"

using SBoxes = std::uint32_t[4][256];

std::atomic<std::uint64_t> g_keyScheduleCount{0};

inline std::uint32_t F(const SBoxes& s, std::uint32_t x) noexcept {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// The 16 Feistel rounds, unrolled. Rather than swapping the halves after every round, the two
// variables take turns: after the last round the halves are crossed once on the way out.
// Decryption is the same network with the P-array walked backwards.
inline void Encipher(const std::uint32_t* p, const SBoxes& s, std::uint32_t& left,
                     std::uint32_t& right) noexcept {
    std::uint32_t l = left ^ p[0];
    std::uint32_t r = right;
    r ^= F(s, l) ^ p[1];
    l ^= F(s, r) ^ p[2];
    r ^= F(s, l) ^ p[3];
    l ^= F(s, r) ^ p[4];
    r ^= F(s, l) ^ p[5];
    l ^= F(s, r) ^ p[6];
    r ^= F(s, l) ^ p[7];
    l ^= F(s, r) ^ p[8];
    r ^= F(s, l) ^ p[9];
    l ^= F(s, r) ^ p[10];
    r ^= F(s, l) ^ p[11];
    l ^= F(s, r) ^ p[12];
    r ^= F(s, l) ^ p[13];
    l ^= F(s, r) ^ p[14];
    r ^= F(s, l) ^ p[15];
    l ^= F(s, r) ^ p[16];
    left = r ^ p[17];
    right = l;
}

inline void Decipher(const std::uint32_t* p, const SBoxes& s, std::uint32_t& left,
                     std::uint32_t& right) noexcept {
    std::uint32_t l = left ^ p[17];
    std::uint32_t r = right;
    r ^= F(s, l) ^ p[16];
    l ^= F(s, r) ^ p[15];
    r ^= F(s, l) ^ p[14];
    l ^= F(s, r) ^ p[13];
    r ^= F(s, l) ^ p[12];
    l ^= F(s, r) ^ p[11];
    r ^= F(s, l) ^ p[10];
    l ^= F(s, r) ^ p[9];
    r ^= F(s, l) ^ p[8];
    l ^= F(s, r) ^ p[7];
    r ^= F(s, l) ^ p[6];
    l ^= F(s, r) ^ p[5];
    r ^= F(s, l) ^ p[4];
    l ^= F(s, r) ^ p[3];
    r ^= F(s, l) ^ p[2];
    l ^= F(s, r) ^ p[1];
    left = r ^ p[0];
    right = l;
}

// Store files keep each 32-bit half little-endian. On little-endian hosts memcpy compiles to a
// plain (possibly unaligned) load or store; elsewhere the bytes are assembled explicitly.
inline std::uint32_t LoadLe32(const std::uint8_t* src) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, src, sizeof v);
        return v;
    } else {
        return std::uint32_t{src[0]} | (std::uint32_t{src[1]} << 8) |
               (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[3]} << 24);
    }
}

inline void StoreLe32(std::uint8_t* dst, std::uint32_t v) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(dst, &v, sizeof v);
    } else {
        dst[0] = static_cast<std::uint8_t>(v);
        dst[1] = static_cast<std::uint8_t>(v >> 8);
        dst[2] = static_cast<std::uint8_t>(v >> 16);
        dst[3] = static_cast<std::uint8_t>(v >> 24);
    }
}

}  // namespace

Blowfish::Blowfish(std::span<const std::uint8_t> key) {
    if (key.empty() || key.size() > kMaxKeySize) {
        throw std::invalid_argument("Blowfish key must be 1 to 72 bytes long");
    }

    std::memcpy(m_s, kBlowfishInitS, sizeof m_s);

    // Fold the key into the P-array, reusing the key bytes from the start as often as needed.
    std::size_t next = 0;
    for (std::size_t i = 0; i < 18; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | key[next];
            if (++next == key.size()) {
                next = 0;
            }
        }
        m_p[i] = kBlowfishInitP[i] ^ word;
    }

    // Replace every subkey in turn with the running encryption of an all-zero block, each step
    // already using the subkeys replaced before it.
    std::uint32_t l = 0;
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < 18; i += 2) {
        Encipher(m_p, m_s, l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_s) {
        for (std::size_t i = 0; i < 256; i += 2) {
            Encipher(m_p, m_s, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }

    g_keyScheduleCount.fetch_add(1, std::memory_order_relaxed);
}

void Blowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept {
    Encipher(m_p, m_s, left, right);
}

void Blowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept {
    Decipher(m_p, m_s, left, right);
}

void Blowfish::EncryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept {
    for (std::size_t i = 0; i < blockCount; ++i, data += kBlockSize) {
        std::uint32_t l = LoadLe32(data);
        std::uint32_t r = LoadLe32(data + 4);
        Encipher(m_p, m_s, l, r);
        StoreLe32(data, l);
        StoreLe32(data + 4, r);
    }
}

void Blowfish::DecryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept {
    for (std::size_t i = 0; i < blockCount; ++i, data += kBlockSize) {
        std::uint32_t l = LoadLe32(data);
        std::uint32_t r = LoadLe32(data + 4);
        Decipher(m_p, m_s, l, r);
        StoreLe32(data, l);
        StoreLe32(data + 4, r);
    }
}

std::uint64_t Blowfish::KeyScheduleCount() noexcept {
    return g_keyScheduleCount.load(std::memory_order_relaxed);
}

}  // namespace quillock
