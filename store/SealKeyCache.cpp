// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SealKeyCache.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace quillock {

// Keeps, in one guarded allocation, the salt, parameters, secret tag and wrapping key for each of
// the two kinds of secret. Keep creates the allocation on first use and fills one entry. Find
// recomputes the tag of a given secret and copies the salt and key out only on an exact match.
// Forget wipes one entry and Clear frees everything. Each touch of the allocation goes through an
// Access object. The m_held flags sit outside it and are checked first, so asking about an entry
// never kept never opens the memory.
static_assert(SealKeyCache::kSaltSize == crypto_pwhash_SALTBYTES);
static_assert(SealKeyCache::kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES);

namespace {

constexpr std::size_t kTagSize = crypto_generichash_BYTES;
constexpr std::size_t kTagKeySize = crypto_generichash_KEYBYTES;

// Password is entry 0; the other kind, the hint answer, is entry 1.
std::size_t Index(SealedFile::Secret which) {
    return which == SealedFile::Secret::Password ? 0 : 1;
}

}  // namespace

// One allocation holds the tag key and both entries, so one protection call opens or shuts all of
// them.
struct SealKeyCache::Vault {
    struct Entry {
        SealParams params;
        unsigned char salt[kSaltSize];
        // The secret's keyed hash: tells the same secret again without keeping it.
        unsigned char tag[kTagSize];
        unsigned char key[kKeySize];
    };
    unsigned char tagKey[kTagKeySize];
    Entry entries[2];
};

// Opens the vault for reading (or writing) for as long as it lives, and shuts it again after.
class SealKeyCache::Access {
  public:
    // The protection set here lasts only while this object lives; the destructor always puts the
    // vault back to no access, even when the caller returns early.
    Access(Vault* vault, bool write) : m_vault(vault) {
        if (write)
            sodium_mprotect_readwrite(m_vault);
        else
            sodium_mprotect_readonly(m_vault);
    }
    ~Access() { sodium_mprotect_noaccess(m_vault); }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

  private:
    Vault* m_vault;
};

namespace {

// The hash is keyed with the vault's random key: the same secret gives the same tag within one
// vault, but tags from two vaults cannot be matched.
void Tag(unsigned char* tag, std::string_view secret, const unsigned char* tagKey) {
    crypto_generichash(tag, kTagSize, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), tagKey, kTagKeySize);
}

}  // namespace

SealKeyCache::SealKeyCache(SealKeyCache&& other) noexcept {
    *this = std::move(other);
}

SealKeyCache& SealKeyCache::operator=(SealKeyCache&& other) noexcept {
    if (this != &other) {
        // This cache's own vault is freed first; a new object from the move constructor starts
        // with a null vault, so Clear does nothing there.
        Clear();
        m_vault = std::exchange(other.m_vault, nullptr);
        m_held[0] = std::exchange(other.m_held[0], false);
        m_held[1] = std::exchange(other.m_held[1], false);
    }
    return *this;
}

SealKeyCache::~SealKeyCache() {
    Clear();
}

void SealKeyCache::Keep(SealedFile::Secret which, std::string_view secret,
                        std::span<const unsigned char, kSaltSize> salt, const SealParams& params,
                        std::span<const unsigned char, kKeySize> key) noexcept {
    // The vault is made on the first Keep only. A failure to start the library or to get guarded
    // memory returns with m_held unchanged, so Find keeps answering false.
    if (m_vault == nullptr) {
        if (sodium_init() < 0)
            return;
        // Locked, fenced memory, wiped when freed. Its hashing key is new for each vault.
        m_vault = static_cast<Vault*>(sodium_malloc(sizeof(Vault)));
        if (m_vault == nullptr)
            return;
        // Zeroed so the entry not yet kept holds no leftover bytes.
        sodium_memzero(m_vault, sizeof(Vault));
        randombytes_buf(m_vault->tagKey, kTagKeySize);
        sodium_mprotect_noaccess(m_vault);
    }
    const Access open(m_vault, true);
    Vault::Entry& entry = m_vault->entries[Index(which)];
    entry.params = params;
    std::copy(salt.begin(), salt.end(), entry.salt);
    Tag(entry.tag, secret, m_vault->tagKey);
    std::copy(key.begin(), key.end(), entry.key);
    m_held[Index(which)] = true;
}

bool SealKeyCache::Find(SealedFile::Secret which, std::string_view secret, const SealParams& params,
                        Salt salt, KeyBytes key) const {
    // m_held is set only once a vault exists, so this check also keeps a null vault from being
    // opened.
    if (!m_held[Index(which)])
        return false;
    const Access open(m_vault, false);
    const Vault::Entry& entry = m_vault->entries[Index(which)];
    unsigned char tag[kTagSize];
    Tag(tag, secret, m_vault->tagKey);
    // Constant-time comparison; the recomputed tag is wiped before either outcome is acted on.
    const bool same = sodium_memcmp(tag, entry.tag, kTagSize) == 0;
    sodium_memzero(tag, kTagSize);
    // Parameters must match exactly, so a seal with other, say stronger, parameters gets false and
    // derives again.
    if (!same || !(entry.params == params))
        return false;
    std::copy(entry.salt, entry.salt + kSaltSize, salt.begin());
    std::copy(entry.key, entry.key + kKeySize, key.begin());
    return true;
}

bool SealKeyCache::Holds(SealedFile::Secret which) const noexcept {
    return m_held[Index(which)];
}

void SealKeyCache::Forget(SealedFile::Secret which) noexcept {
    if (!m_held[Index(which)])
        return;
    const Access open(m_vault, true);
    sodium_memzero(&m_vault->entries[Index(which)], sizeof(Vault::Entry));
    m_held[Index(which)] = false;
}

void SealKeyCache::Clear() noexcept {
    if (m_vault == nullptr)
        return;
    // Freeing wipes the memory (it is made writable first).
    sodium_free(m_vault);
    m_vault = nullptr;
    // The flags are reset with the memory, so a later Find cannot reach a freed vault.
    m_held[0] = m_held[1] = false;
}

}  // namespace quillock
