// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "store/SealedFile.h"

namespace quillock {

// The wrapping keys of one open sealed file, kept so that saving it again costs no key
// derivation: for the master password and for the hint answer, the salt and parameters the key
// was derived with, and the key itself. A seal finds the key of a secret that did not change and
// reuses it with its salt (the file key and every nonce stay new at each save); a changed secret
// or stronger parameters find nothing and derive afresh.
//
// The secrets themselves are not kept: each is remembered by a keyed hash under a random key of
// this cache, compared in constant time. Everything lives in memory of its own that is locked
// out of swap, fenced by guard pages and readable only while a call is using it, and is wiped by
// Clear and on destruction. Not safe for use from several threads at once.
class SealKeyCache {
  public:
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeySize = 32;
    using Salt = std::span<unsigned char, kSaltSize>;
    using KeyBytes = std::span<unsigned char, kKeySize>;

    SealKeyCache() = default;
    SealKeyCache(const SealKeyCache&) = delete;
    SealKeyCache& operator=(const SealKeyCache&) = delete;
    // A move hands the keys over; the cache moved from is empty.
    SealKeyCache(SealKeyCache&& other) noexcept;
    SealKeyCache& operator=(SealKeyCache&& other) noexcept;
    ~SealKeyCache();

    // Keeps `key`, derived from `secret` with `salt` and `params`, in place of whatever was kept
    // for that kind of secret. Keeps nothing when no guarded memory can be had: the cache only
    // saves time, so the next seal then derives again.
    void Keep(SealedFile::Secret which, std::string_view secret,
              std::span<const unsigned char, kSaltSize> salt, const SealParams& params,
              std::span<const unsigned char, kKeySize> key) noexcept;
    // When the key kept for `which` was derived from `secret` with `params`: copies its salt and
    // the key out and returns true.
    bool Find(SealedFile::Secret which, std::string_view secret, const SealParams& params,
              Salt salt, KeyBytes key) const;
    // Whether a key is kept for `which`.
    bool Holds(SealedFile::Secret which) const noexcept;

    // Forgets the key of one kind of secret.
    void Forget(SealedFile::Secret which) noexcept;
    // Forgets every key and gives back the memory that held them, wiped.
    void Clear() noexcept;

  private:
    struct Vault;
    class Access;

    Vault* m_vault = nullptr;
    // Which kinds have a key kept: no secret, so outside the guarded memory.
    bool m_held[2] = {false, false};
};

}  // namespace quillock
