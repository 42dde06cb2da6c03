// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillock {

// The Blowfish block cipher (64-bit blocks, 16 rounds), as used by our store files.
//
// Keying is the expensive part (521 block encryptions), so a store load or save keys one
// instance and runs every block of the file through it. After construction the object is
// immutable; concurrent Encrypt/Decrypt calls on one instance are safe.
class Blowfish {
  public:
    // Standard Blowfish key schedule (16 rounds); key of 1..72 bytes used cyclically,
    // first key byte into the most significant byte of each 32-bit word.
    // Throws std::invalid_argument for an empty key or one longer than 72 bytes.
    explicit Blowfish(std::span<const std::uint8_t> key);

    // One block, halves in the usual big-endian reading of the 8 block bytes.
    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const noexcept;

    // ECB over whole 8-byte blocks in place. Our file format reads each half LITTLE-endian:
    // L = b0 | b1<<8 | b2<<16 | b3<<24, R = b4..b7 likewise, and stores results back
    // little-endian. `data` may be unaligned; it must hold 8 * blockCount bytes.
    void EncryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept;
    void DecryptEcb(std::uint8_t* data, std::size_t blockCount) const noexcept;

    // How many key schedules have run in this process (atomic, relaxed); tests use it to prove
    // a file load or save keys the cipher once.
    static std::uint64_t KeyScheduleCount() noexcept;

    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMaxKeySize = 72;

  private:
    std::uint32_t m_p[18];
    std::uint32_t m_s[4][256];
};

}  // namespace quillock
