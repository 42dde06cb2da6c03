// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace {

// Blocks in ECB mode do not depend on each other, but the rounds of one block do: each round
// waits for the table lookups of the one before. Running four blocks through the rounds side by
// side keeps the processor's load units busy while each block waits, which makes a long run of
// blocks about twice as fast as taking them one at a time.
constexpr std::size_t kLanes = 4;

template <bool kDecrypt>
inline void CipherLanes(const std::uint32_t* p, const SBoxes& s, std::uint8_t* data) noexcept {
    std::uint32_t l[kLanes];
    std::uint32_t r[kLanes];
    const std::size_t first = kDecrypt ? 17 : 0;
    for (std::size_t k = 0; k < kLanes; ++k) {
        l[k] = LoadLe32(data + 8 * k) ^ p[first];
        r[k] = LoadLe32(data + 8 * k + 4);
    }
#pragma GCC unroll 8
    for (std::size_t round = 1; round <= 16; round += 2) {
        const std::uint32_t odd = kDecrypt ? p[17 - round] : p[round];
        const std::uint32_t even = kDecrypt ? p[16 - round] : p[round + 1];
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kLanes; ++k)
            r[k] ^= F(s, l[k]) ^ odd;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kLanes; ++k)
            l[k] ^= F(s, r[k]) ^ even;
    }
    const std::uint32_t last = kDecrypt ? p[0] : p[17];
    for (std::size_t k = 0; k < kLanes; ++k) {
        StoreLe32(data + 8 * k, r[k] ^ last);
        StoreLe32(data + 8 * k + 4, l[k]);
    }
}

}  // namespace

void Blowfish::EncryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept {
    std::size_t i = 0;
    for (; i + kLanes <= blockCount; i += kLanes, data += kLanes * kBlockSize)
        CipherLanes<false>(m_p, m_s, data);
    for (; i < blockCount; ++i, data += kBlockSize) {
        std::uint32_t l = LoadLe32(data);
        std::uint32_t r = LoadLe32(data + 4);
        Encipher(m_p, m_s, l, r);
        StoreLe32(data, l);
        StoreLe32(data + 4, r);
    }
}

void Blowfish::DecryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept {
    std::size_t i = 0;
    for (; i + kLanes <= blockCount; i += kLanes, data += kLanes * kBlockSize)
        CipherLanes<true>(m_p, m_s, data);
    for (; i < blockCount; ++i, data += kBlockSize) {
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
