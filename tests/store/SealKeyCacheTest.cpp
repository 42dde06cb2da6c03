// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/SealKeyCache.h"
#include "store/SealedFile.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using namespace testing_support;
using Status = SealedFile::Status;
using Secret = SealedFile::Secret;

// Every seal and cache entry in these tests uses these parameters, and a cache hit needs the
// parameters to match as well as the secret.
const SealParams kCheap = SealParams::Cheapest();

// The keys derived since it was made, by kind of secret.
struct DerivationCounter {
    // Snapshots the global derivation counts at construction. Password() and Answer() return the
    // increase since then, and assigning a fresh DerivationCounter resets the baseline.
    std::uint64_t password = SealedFile::Derivations(Secret::Password);
    std::uint64_t answer = SealedFile::Derivations(Secret::HintAnswer);
    std::uint64_t Password() const { return SealedFile::Derivations(Secret::Password) - password; }
    std::uint64_t Answer() const { return SealedFile::Derivations(Secret::HintAnswer) - answer; }
};

// The parts of a sealed file's copies of the file key (0: the password's, 1: the answer's), and
// the stream after them.
struct SlotBytes {
    // The salt is 16 bytes, the nonce 24, and the wrapped file key 48: the 32-byte key plus the
    // 16-byte authentication tag.
    std::string salt;
    std::string nonce;
    std::string wrapped;
};

// Reads the four-byte little-endian question length at offset 29. For "Q?" those bytes are 02 00
// 00 00, and shifting from the top byte down yields 2.
std::size_t QuestionSize(const std::string& sealed) {
    std::size_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(sealed[29 + i]);
    return size;
}

// Magic, version, parameters, text encoding, question size, payload size, count.
constexpr std::size_t kSlotsAt = 42;
// One slot is a kind byte, the salt, the nonce and the wrapped key: 89 bytes.
constexpr std::size_t kSlotSize = 1 + 16 + 24 + 48;

SlotBytes Slot(const std::string& sealed, std::size_t i) {
    // Slots start after the fixed 42 bytes plus the question text, and +1 skips the slot's kind
    // byte. With "Q?", slot 1's salt begins at 42 + 2 + 89 + 1 = 134.
    const std::size_t at = kSlotsAt + QuestionSize(sealed) + i * kSlotSize + 1;
    return {sealed.substr(at, 16), sealed.substr(at + 16, 24), sealed.substr(at + 40, 48)};
}

std::string Stream(const std::string& sealed) {
    // The slot count is the single byte just before the first slot.
    const std::size_t slots =
        static_cast<unsigned char>(sealed[kSlotsAt - 1 + QuestionSize(sealed)]);
    // With "Q?" and two slots, the stream begins at 42 + 2 + 2 * 89 = 222.
    return sealed.substr(kSlotsAt + QuestionSize(sealed) + slots * kSlotSize);
}

// True only when the file opens with that secret and yields exactly the expected legacy bytes.
bool Opens(const std::string& sealed, const std::string& secret, Secret which,
           const std::string& legacy) {
    const SealedFile::Opened opened = SealedFile::Open(sealed, secret, which);
    return opened.status == Status::Opened && opened.legacy.str() == legacy;
}

TEST(SealKeyCacheTest, KeepsAKeyForItsSecretAndParametersOnly) {
    SealKeyCache cache;
    std::array<unsigned char, 16> salt{};
    std::array<unsigned char, 32> key{};
    salt.fill(7);
    key.fill(9);
    cache.Keep(Secret::Password, "pw", salt, kCheap, key);
    EXPECT_TRUE(cache.Holds(Secret::Password));
    EXPECT_FALSE(cache.Holds(Secret::HintAnswer));

    std::array<unsigned char, 16> foundSalt{};
    std::array<unsigned char, 32> foundKey{};
    // A hit returns both the stored salt and the key, so a seal can reuse the salt that key was
    // derived with.
    ASSERT_TRUE(cache.Find(Secret::Password, "pw", kCheap, foundSalt, foundKey));
    EXPECT_EQ(foundSalt, salt);
    EXPECT_EQ(foundKey, key);

    const SealParams stronger{kCheap.opsLimit + 1, kCheap.memLimit};
    const struct {
        const char* what;
        Secret which;
        const char* secret;
        SealParams params;
    } misses[] = {
        {"other secret", Secret::Password, "pW", kCheap},
        {"longer secret", Secret::Password, "pw ", kCheap},
        {"other kind", Secret::HintAnswer, "pw", kCheap},
        {"other parameters", Secret::Password, "pw", stronger},
    };
    // Each miss differs from the kept entry in one respect only: letter case, a trailing space,
    // the kind, or one more opsLimit pass.
    for (const auto& miss : misses) {
        SCOPED_TRACE(miss.what);
        // The key is zeroed before each lookup, so the check below shows that a miss writes
        // nothing into it.
        foundKey.fill(0);
        EXPECT_FALSE(cache.Find(miss.which, miss.secret, miss.params, foundSalt, foundKey));
        EXPECT_EQ(foundKey, (std::array<unsigned char, 32>{}));
    }

    cache.Keep(Secret::HintAnswer, "ans", salt, kCheap, key);
    // Forget drops only the password's entry; the answer's stays findable.
    cache.Forget(Secret::Password);
    EXPECT_FALSE(cache.Find(Secret::Password, "pw", kCheap, foundSalt, foundKey));
    EXPECT_TRUE(cache.Find(Secret::HintAnswer, "ans", kCheap, foundSalt, foundKey));
    cache.Clear();
    EXPECT_FALSE(cache.Holds(Secret::HintAnswer));
    EXPECT_FALSE(cache.Find(Secret::HintAnswer, "ans", kCheap, foundSalt, foundKey));
    // A cleared cache takes keys again, and a move hands them over.
    cache.Keep(Secret::HintAnswer, "ans", salt, kCheap, key);
    SealKeyCache moved = std::move(cache);
    EXPECT_TRUE(moved.Find(Secret::HintAnswer, "ans", kCheap, foundSalt, foundKey));
    // After the move, the moved-from cache holds nothing.
    EXPECT_FALSE(cache.Holds(Secret::HintAnswer));
}

TEST(SealKeyCacheTest, AWarmSealReusesTheSaltsAndRenewsTheFileKeyAndNonces) {
    SealKeyCache cache;
    const std::string legacy = "the legacy bytes";
    const std::string first = SealedFile::Seal(legacy, "pw", "Q?", "ans", kCheap, {}, &cache);
    const DerivationCounter counter;
    // The second seal finds both keys the first seal kept, so neither secret is derived again.
    const std::string second = SealedFile::Seal(legacy, "pw", "Q?", "ans", kCheap, {}, &cache);
    EXPECT_EQ(counter.Password(), 0u);
    EXPECT_EQ(counter.Answer(), 0u);

    for (std::size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        // Each salt is reused because its key came from the cache. The nonce and wrapped bytes
        // still differ, because a new file key is drawn and wrapped under a new nonce.
        EXPECT_EQ(Slot(second, i).salt, Slot(first, i).salt);
        EXPECT_NE(Slot(second, i).nonce, Slot(first, i).nonce);
        EXPECT_NE(Slot(second, i).wrapped, Slot(first, i).wrapped);
    }
    // A new file key changes the whole stream, while its length stays that of the same legacy
    // bytes.
    EXPECT_NE(Stream(second), Stream(first));
    EXPECT_EQ(Stream(second).size(), Stream(first).size());
    for (const std::string* sealed : {&first, &second}) {
        EXPECT_TRUE(Opens(*sealed, "pw", Secret::Password, legacy));
        EXPECT_TRUE(Opens(*sealed, "ans", Secret::HintAnswer, legacy));
    }
    // The copies stay bound to their kind of secret.
    EXPECT_EQ(SealedFile::Open(second, "ans", Secret::Password).status, Status::WrongSecret);

    // Without an answer the answer's key is dropped, not left behind.
    SealedFile::Seal(legacy, "pw", "", "", kCheap, {}, &cache);
    // Sealing with an empty answer removes the answer's cached key while the password's stays.
    EXPECT_TRUE(cache.Holds(Secret::Password));
    EXPECT_FALSE(cache.Holds(Secret::HintAnswer));
}

// A changed secret or stronger parameters find no key: a new salt, one derivation for what
// changed, and the old secret no longer opens the file. The next seal finds the new key.
TEST(SealKeyCacheTest, ChangedSecretsAndParametersDeriveAfresh) {
    // One extra opsLimit pass alone is enough to miss both cached keys, since entries match on
    // parameters.
    const SealParams stronger{kCheap.opsLimit + 1, kCheap.memLimit};
    const struct {
        const char* what;
        const char* password;
        const char* answer;
        SealParams params;
        bool passwordChanges;
        bool answerChanges;
    } cases[] = {
        {"password", "new pw", "ans", kCheap, true, false},
        {"answer", "pw", "new ans", kCheap, false, true},
        {"both", "new pw", "new ans", kCheap, true, true},
        {"parameters", "pw", "ans", stronger, true, true},
    };
    const std::string legacy = "records";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SealKeyCache cache;
        const std::string before = SealedFile::Seal(legacy, "pw", "Q?", "ans", kCheap, {}, &cache);
        DerivationCounter counter;
        const std::string after =
            SealedFile::Seal(legacy, c.password, "Q?", c.answer, c.params, {}, &cache);
        // Only a changed secret is derived, and only once. An unchanged secret reuses its cached
        // key and salt, which the salt comparisons confirm.
        EXPECT_EQ(counter.Password(), c.passwordChanges ? 1u : 0u);
        EXPECT_EQ(counter.Answer(), c.answerChanges ? 1u : 0u);
        EXPECT_EQ(Slot(after, 0).salt != Slot(before, 0).salt, c.passwordChanges);
        EXPECT_EQ(Slot(after, 1).salt != Slot(before, 1).salt, c.answerChanges);
        EXPECT_TRUE(Opens(after, c.password, Secret::Password, legacy));
        EXPECT_TRUE(Opens(after, c.answer, Secret::HintAnswer, legacy));
        // The old secret must stop opening the file only where it was replaced.
        if (std::string(c.password) != "pw") {
            EXPECT_EQ(SealedFile::Open(after, "pw", Secret::Password).status, Status::WrongSecret);
        }
        if (std::string(c.answer) != "ans") {
            EXPECT_EQ(SealedFile::Open(after, "ans", Secret::HintAnswer).status,
                      Status::WrongSecret);
        }
        SealedFile::Header header;
        ASSERT_EQ(SealedFile::ReadHeader(after, header), Status::Opened);
        // The header records the parameters the file was sealed with, so the "parameters" case
        // must show the stronger ones.
        EXPECT_EQ(header.params, c.params);

        // Sealing again with the same inputs finds the keys the last seal kept, so nothing is
        // derived.
        counter = DerivationCounter();
        SealedFile::Seal(legacy, c.password, "Q?", c.answer, c.params, {}, &cache);
        EXPECT_EQ(counter.Password() + counter.Answer(), 0u);
    }
}

// Reading a sealed file keeps the key of the secret that opened it, so saving costs no
// derivation of that secret; a wrong secret keeps nothing.
TEST(SealKeyCacheTest, OpeningFillsTheCacheForTheSaves) {
    TempDir dir;
    SampleTree s;
    const FileSettings settings = FileSettings::NewFile("master pw", "Pet's name?", "Rex");
    const std::string path = dir / "a.qlk";
    WritePasswordFile(path, s.tree, settings, WriteOptions{true, kCheap});
    const std::string cold = ReadWholeFile(path);

    for (const bool byAnswer : {false, true}) {
        SCOPED_TRACE(byAnswer ? "hint answer" : "password");
        // Each pass starts from the same cold bytes, so both passes read the same salts.
        WriteFileAtomically(path, cold);
        SealKeyCache cache;
        int attempts = 0;
        const SealedPasswordPrompt prompt =
            [&](const SealedPromptState&) -> std::optional<SealedEntry> {
            // The first attempt is always wrong and the second right, both of the same kind of
            // secret.
            if (attempts++ == 0)
                return SealedEntry{SecretString("wrong"), byAnswer};
            return SealedEntry{SecretString(byAnswer ? "Rex" : "master pw"), byAnswer};
        };
        RecordTree tree;
        FileSettings read;
        DerivationCounter counter;
        const ReadResult result =
            ReadPasswordFile(path, tree, read, {}, prompt, FieldCipher::Default(), &cache);
        ASSERT_EQ(result.status, ReadStatus::Loaded);
        // Two derivations happen: one for the wrong attempt and one for the right one.
        EXPECT_EQ(counter.Password() + counter.Answer(), 2u);
        // Only the key that opened the file is kept; the wrong attempt leaves nothing in the
        // cache.
        EXPECT_EQ(cache.Holds(Secret::Password), !byAnswer);
        EXPECT_EQ(cache.Holds(Secret::HintAnswer), byAnswer);

        WriteOptions options = result.format;
        // The format as read keeps the file sealed, and the cache lets the save reuse the typed
        // secret's key.
        options.keys = &cache;
        counter = DerivationCounter();
        WritePasswordFile(path, tree, read, options);
        // Only the secret that was not typed is derived, once.
        EXPECT_EQ(counter.Password(), byAnswer ? 1u : 0u);
        EXPECT_EQ(counter.Answer(), byAnswer ? 0u : 1u);
        const std::string saved = ReadWholeFile(path);
        // The typed secret's slot keeps its cold salt because its key came from the cache.
        EXPECT_EQ(Slot(saved, byAnswer ? 1 : 0).salt, Slot(cold, byAnswer ? 1 : 0).salt);

        counter = DerivationCounter();
        WritePasswordFile(path, tree, read, options);
        // Both keys are now cached, so a second save derives nothing, yet its bytes still differ
        // from the first save's.
        EXPECT_EQ(counter.Password() + counter.Answer(), 0u);
        const std::string again = ReadWholeFile(path);
        EXPECT_NE(again, saved);
        // Reading it back with the cache derives nothing either: the kept keys fit its salts.
        SealKeyCache fresh;
        RecordTree back;
        FileSettings backSettings;
        // The same bytes are read first with an empty cache and then with the warm one. The prompt
        // offers the password once and gives up after any failure.
        for (SealKeyCache* keys : {&fresh, &cache}) {
            const ReadResult reread = ParsePasswordFile(
                again, path, back, backSettings, {},
                [](const SealedPromptState& state) -> std::optional<SealedEntry> {
                    if (state.failedAttempts > 0)
                        return std::nullopt;
                    return SealedEntry{SecretString("master pw"), false};
                },
                FieldCipher::Default(), keys);
            ASSERT_EQ(reread.status, ReadStatus::Loaded);
            EXPECT_TRUE(SameSubtrees(back.Top(), s.tree.Top()));
            EXPECT_EQ(backSettings, settings);
        }
        EXPECT_EQ(counter.Password(), 1u);  // the fresh cache's read only
    }
}

}  // namespace
}  // namespace quillock
