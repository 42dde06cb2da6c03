// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/SealedFile.h"
#include "store/StoreError.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using namespace testing_support;
using Status = SealedFile::Status;
using Secret = SealedFile::Secret;

// Write options that turn sealing on, with SealParams::Cheapest() for key derivation.
const WriteOptions kSealedCheap{true, SealParams::Cheapest()};

// A prompt that types the given entries in turn and gives up after them; it keeps what it was
// told before each attempt.
struct ScriptedPrompt {
    // Pairs of typed text and whether it is the hint answer, used from the front.
    std::deque<std::pair<std::string, bool>> entries;
    // Keeps a copy of the state shown before every call, including the last call that finds no
    // entries and returns nullopt.
    std::vector<SealedPromptState> seen;

    SealedPasswordPrompt Prompt() {
        // The lambda captures this, so the ScriptedPrompt must outlive every read that uses the
        // returned prompt.
        return [this](const SealedPromptState& state) -> std::optional<SealedEntry> {
            seen.push_back({state.file, state.hintRecoveryOffered, state.failedAttempts,
                            state.lastWasHintAnswer});
            if (entries.empty())
                return std::nullopt;
            auto [text, hint] = entries.front();
            entries.pop_front();
            return SealedEntry{SecretString(text), hint};
        };
    }
};

// These settings are shared by the tests below: password "master pw", question "Pet's name?",
// answer "Rex".
FileSettings Settings() {
    return FileSettings::NewFile("master pw", "Pet's name?", "Rex");
}

TEST(SealedFileTest, BothKindsRoundTripAndTheSealedOneHoldsTheLegacyBytes) {
    TempDir dir;
    SampleTree s;
    const FileSettings settings = Settings();
    // Without options the file is written in legacy form; with kSealedCheap it is sealed.
    WritePasswordFile(dir / "legacy.qlk", s.tree, settings);
    WritePasswordFile(dir / "sealed.qlk", s.tree, settings, kSealedCheap);

    const std::string legacyBytes = ReadWholeFile(dir / "legacy.qlk");
    const std::string sealedBytes = ReadWholeFile(dir / "sealed.qlk");
    EXPECT_FALSE(SealedFile::IsSealed(legacyBytes));
    ASSERT_TRUE(SealedFile::IsSealed(sealedBytes));
    // The last 40 bytes of the legacy file must appear nowhere in the sealed file, so the sealed
    // form does not carry them in the clear.
    EXPECT_EQ(sealedBytes.find(legacyBytes.substr(legacyBytes.size() - 40)), std::string::npos);
    const SealedFile::Opened opened = SealedFile::Open(sealedBytes, "master pw", Secret::Password);
    ASSERT_EQ(opened.status, Status::Opened);
    // Opening with the password yields the legacy file's bytes exactly.
    EXPECT_EQ(opened.legacy.str(), legacyBytes);

    for (const char* name : {"legacy.qlk", "sealed.qlk"}) {
        SCOPED_TRACE(name);
        // Each read gets one correct password. The legacy file must load too, with format.sealed
        // false.
        ScriptedPrompt typed{{{"master pw", false}}, {}};
        RecordTree back;
        FileSettings read;
        const ReadResult result = ReadPasswordFile(
            dir / name, back, read, [](const FileSettings&) { return true; }, typed.Prompt());
        EXPECT_EQ(result.status, ReadStatus::Loaded);
        EXPECT_EQ(result.format.sealed, std::string(name) == "sealed.qlk");
        EXPECT_TRUE(SameSubtrees(back.Top(), s.tree.Top()));
        EXPECT_EQ(read, settings);
        // Saving as read keeps the kind.
        WritePasswordFile(dir / "again.qlk", back, read, result.format);
        EXPECT_EQ(SealedFile::IsSealed(ReadWholeFile(dir / "again.qlk")), result.format.sealed);
    }
}

TEST(SealedFileTest, WrongSecretsAreAskedAgainAndTheHintAnswerOpensTheFile) {
    const FileSettings settings = Settings();
    const std::string bytes =
        SealedFile::Seal(SerializePasswordFile(RecordTree{}, settings), "master pw", "Pet's name?",
                         "Rex", SealParams::Cheapest());
    // Three attempts: a wrong password, the answer in the wrong case, then the right answer. "rex"
    // fails, so the answer is matched exactly.
    ScriptedPrompt typed{{{"wrong", false}, {"rex", true}, {"Rex", true}}, {}};
    RecordTree tree;
    FileSettings read;
    const ReadResult result = ParsePasswordFile(bytes, "t", tree, read, {}, typed.Prompt());
    ASSERT_EQ(result.status, ReadStatus::Loaded);
    EXPECT_TRUE(result.openedWithHintAnswer);
    // Even when the answer opens the file, the master password comes back from the settings inside
    // it.
    EXPECT_EQ(read.masterPassword, "master pw");
    ASSERT_EQ(typed.seen.size(), 3u);
    EXPECT_EQ(typed.seen[0].file.hintQuestion, "Pet's name?");
    // Before opening, the prompt sees the hint question from the header but no master password.
    EXPECT_TRUE(typed.seen[0].file.masterPassword.empty());
    EXPECT_TRUE(typed.seen[0].hintRecoveryOffered);
    EXPECT_EQ(typed.seen[1].failedAttempts, 1);
    EXPECT_FALSE(typed.seen[1].lastWasHintAnswer);
    // failedAttempts counts every failure so far, and lastWasHintAnswer tells which kind the last
    // failure was.
    EXPECT_EQ(typed.seen[2].failedAttempts, 2);
    EXPECT_TRUE(typed.seen[2].lastWasHintAnswer);

    // A prompt that gives up leaves nothing open.
    ScriptedPrompt giveUp{{{"a", false}, {"b", false}, {"c", false}}, {}};
    FileSettings before = FileSettings::NewFile("x", "", "");
    SampleTree open;
    // Three wrong entries, then nullopt on the fourth call, gives Cancelled. The sample tree
    // passed in ends up with no nodes.
    EXPECT_EQ(ParsePasswordFile(bytes, "t", open.tree, before, {}, giveUp.Prompt()).status,
              ReadStatus::Cancelled);
    EXPECT_EQ(open.tree.Count(), 0u);
    // The prompt sees four states: one before each wrong entry and one before it gives up.
    EXPECT_EQ(giveUp.seen.size(), 4u);
}

TEST(SealedFileTest, WithoutAHintAnswerOnlyThePasswordOpens) {
    // An empty answer seals with no answer slot.
    const std::string bytes = SealedFile::Seal("legacy", "pw", "Q?", "", SealParams::Cheapest());
    SealedFile::Header header;
    ASSERT_EQ(SealedFile::ReadHeader(bytes, header), Status::Opened);
    EXPECT_FALSE(header.hasHintAnswer);
    EXPECT_EQ(header.hintQuestion, "Q?");
    EXPECT_EQ(header.params, SealParams::Cheapest());
    // With no answer slot, asking by answer reports NoHintAnswer rather than WrongSecret.
    EXPECT_EQ(SealedFile::Open(bytes, "", Secret::HintAnswer).status, Status::NoHintAnswer);
    EXPECT_EQ(SealedFile::Open(bytes, "pw", Secret::Password).legacy.str(), "legacy");
    // The answer's copy is not a second way in with the password, nor the reverse.
    const std::string both = SealedFile::Seal("legacy", "pw", "Q?", "ans", SealParams::Cheapest());
    EXPECT_EQ(SealedFile::Open(both, "pw", Secret::HintAnswer).status, Status::WrongSecret);
    EXPECT_EQ(SealedFile::Open(both, "ans", Secret::Password).status, Status::WrongSecret);
    EXPECT_EQ(SealedFile::Open(both, "ans", Secret::HintAnswer).status, Status::Opened);
}

// Every single changed byte, and every shorter or longer file, is refused: never opened, never
// opened to other bytes.
TEST(SealedFileTest, DerivationLimitsBeyondTheMarginAreRefusedBeforeAnyWork) {
    // Only the two derivation limits of this small file are changed below.
    const std::string sealed = SealedFile::Seal("legacy", "pw", "q?", "", SealParams::Cheapest());
    // The limits sit right after the magic and the version.
    const auto withLimits = [&](std::uint64_t ops, std::uint64_t mem) {
        std::string bytes = sealed;
        for (int i = 0; i < 8; ++i) {
            bytes[12 + i] = static_cast<char>((ops >> (8 * i)) & 0xFF);
            bytes[20 + i] = static_cast<char>((mem >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    const std::uint64_t MiB = std::uint64_t{1} << 20;
    struct Case {
        std::uint64_t ops;
        std::uint64_t mem;
        bool taken;
    };
    // Each limit has its own maximum, and the pair has a joint bound as well: both at their
    // maximums is refused even though each alone is accepted.
    const Case cases[] = {
        {3, 128 * MiB, true},                        // what this program writes
        {SealedFile::kMaxOpsLimit, 256 * MiB, true},  // a later version's stronger choice
        {2, SealedFile::kMaxMemLimit, true},
        {1000, 128 * MiB, false},                     // minutes per attempt
        {3, std::uint64_t{4} << 30, false},           // gigabytes per attempt
        {SealedFile::kMaxOpsLimit, SealedFile::kMaxMemLimit, false},  // each in bounds, not both
        {SealedFile::kMaxOpsLimit + 1, 8 * MiB, false},
        {0, 128 * MiB, false},
    };
    for (const Case& c : cases) {
        // mem >> 20 shows the memory limit in MiB.
        SCOPED_TRACE(std::to_string(c.ops) + " passes over " + std::to_string(c.mem >> 20) + " MiB");
        const std::string bytes = withLimits(c.ops, c.mem);
        SealedFile::Header header;
        const Status status = SealedFile::ReadHeader(bytes, header);
        // ReadHeader accepts exactly the cases that WithinBounds accepts.
        EXPECT_EQ(status == Status::Opened, c.taken);
        EXPECT_EQ(SealedFile::WithinBounds({c.ops, c.mem}), c.taken);
        if (c.taken)
            continue;
        // A refused header's problem text names the key derivation.
        EXPECT_NE(header.problem.find("key derivation"), std::string::npos) << header.problem;
        const std::uint64_t before = SealedFile::Derivations(Secret::Password);
        EXPECT_EQ(SealedFile::Open(bytes, "pw", Secret::Password).status, Status::Damaged);
        // Open reports Damaged and the password derivation count does not move, so no key was
        // derived under the hostile limits.
        EXPECT_EQ(SealedFile::Derivations(Secret::Password), before);
        // The reader says why, naming what was asked.
        RecordTree tree;
        FileSettings settings;
        ScriptedPrompt prompt;
        prompt.entries.push_back({"pw", false});
        try {
            ParsePasswordFile(bytes, "hostile.qlk", tree, settings, {}, prompt.Prompt());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::Damaged);
            // The message names the pass count read from the file.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.ops) + " pass(es)"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(prompt.seen.empty());  // refused before the password was asked
    }
}

TEST(SealedFileTest, AnyFlippedByteOrCutIsRefused) {
    // Two segments, the second of two chunks.
    const std::string legacy(SealedFile::kSegmentSize + SealedFile::kChunkSize + 10, 'L');
    const std::string small =
        SealedFile::Seal("legacy bytes", "pw", "Q?", "ans", SealParams::Cheapest());
    // The low bit of each byte is flipped in turn. Opening with either secret must never succeed
    // or yield any legacy bytes.
    for (std::size_t i = 0; i < small.size(); ++i) {
        std::string changed = small;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        for (auto [secret, which] :
             {std::pair{"pw", Secret::Password}, std::pair{"ans", Secret::HintAnswer}}) {
            const SealedFile::Opened opened = SealedFile::Open(changed, secret, which);
            EXPECT_NE(opened.status, Status::Opened) << "byte " << i;
            EXPECT_TRUE(opened.legacy.empty());
        }
    }
    // Every shorter prefix, starting from the empty string, must fail to open.
    for (std::size_t length = 0; length < small.size(); ++length)
        EXPECT_NE(SealedFile::Open(small.substr(0, length), "pw", Secret::Password).status,
                  Status::Opened)
            << "length " << length;
    // One extra byte after a complete file is reported as Damaged.
    EXPECT_EQ(SealedFile::Open(small + "x", "pw", Secret::Password).status, Status::Damaged);

    // A stream cut at a chunk boundary, or with its last chunk gone, is damage too, and so is a
    // change in either segment.
    const std::string big = SealedFile::Seal(legacy, "pw", "", "", SealParams::Cheapest());
    // The two-segment file must open to its original bytes before the damage checks begin.
    ASSERT_EQ(SealedFile::Open(big, "pw", Secret::Password).legacy.str(), legacy);
    // lastChunk is 10 bytes plus the per-chunk overhead the library adds; this many bytes are cut
    // from the end to drop the last chunk.
    const std::size_t lastChunk = 10 + crypto_secretstream_xchacha20poly1305_ABYTES;
    EXPECT_EQ(
        SealedFile::Open(big.substr(0, big.size() - lastChunk), "pw", Secret::Password).status,
        Status::Damaged);
    // One flip lands 20 bytes from the end and one a full segment's length back, matching the
    // comment above about a change in either segment.
    for (const std::size_t fromEnd : {std::size_t{20}, std::size_t{SealedFile::kSegmentSize}}) {
        std::string changed = big;
        changed[big.size() - fromEnd] ^= 1;
        EXPECT_EQ(SealedFile::Open(changed, "pw", Secret::Password).status, Status::Damaged);
    }

    // Through the store: a damaged file throws, and what was open stays as it was.
    std::string changed = SealedFile::Seal(SerializePasswordFile(RecordTree{}, Settings()),
                                           "master pw", "", "", SealParams::Cheapest());
    // This flips a bit three bytes from the end, inside the stream.
    changed[changed.size() - 3] ^= 0x40;
    ScriptedPrompt typed{{{"master pw", false}}, {}};
    SampleTree open;
    FileSettings before = FileSettings::NewFile("x", "", "");
    FileSettings settings = before;
    try {
        ParsePasswordFile(changed, "/x/a.qlk", open.tree, settings, {}, typed.Prompt());
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreError::Code::Damaged);
        // The message quotes the path exactly as it was passed in.
        EXPECT_STREQ(e.what(), "\"/x/a.qlk\" was damaged or changed by someone else");
    }
    EXPECT_EQ(open.tree.Count(), 0u);
    // The settings passed in keep their values from before the read.
    EXPECT_EQ(settings, before);
}

// Legacy bytes handed to the writer in pieces of any size make the bytes Seal makes of them at
// once, going to the sink as they are made: more segments than there are workers take several
// batches, each a piece of its own after the header.
TEST(SealedFileTest, TheWriterSealsPiecesAsSealSealsTheWhole) {
    // The file is nine segments plus 5 bytes, with byte values cycling through 0 to 250.
    std::string legacy(9 * SealedFile::kSegmentSize + 5, '\0');
    for (std::size_t i = 0; i < legacy.size(); ++i)
        legacy[i] = static_cast<char>(i % 251);
    // Each call makes a fresh fill starting at 0, so Seal and each Writer draw the same bytes and
    // their outputs can be compared byte for byte.
    const auto counting = [] {
        return [next = std::uint8_t{0}](unsigned char* buffer, std::size_t size) mutable {
            for (std::size_t i = 0; i < size; ++i)
                buffer[i] = next++;
        };
    };
    const std::string whole =
        SealedFile::Seal(legacy, "pw", "Q?", "ans", SealParams::Cheapest(), counting());
    // The second piece size ends each piece one byte into a segment, so pieces straddle segment
    // boundaries.
    for (const std::size_t pieceSize : {std::size_t{1000003}, 3 * SealedFile::kSegmentSize + 1}) {
        SCOPED_TRACE(pieceSize);
        std::vector<std::string> out;
        // The writer is told the total length before any bytes arrive.
        SealedFile::Writer writer([&out](std::string_view piece) { out.emplace_back(piece); },
                                  legacy.size(), "pw", "Q?", "ans", SealParams::Cheapest(),
                                  counting());
        for (std::size_t at = 0; at < legacy.size(); at += pieceSize)
            writer.Write(std::string_view(legacy).substr(at, pieceSize));
        writer.Finish();
        ASSERT_GE(out.size(), 3u);  // the header, then at least two batches
        std::string joined;
        for (const std::string& piece : out)
            joined += piece;
        // The joined pieces must equal Seal's output exactly.
        EXPECT_TRUE(joined == whole);
    }
    const SealedFile::Opened opened = SealedFile::Open(whole, "pw", Secret::Password);
    ASSERT_EQ(opened.status, Status::Opened);
    EXPECT_TRUE(opened.legacy.str() == legacy);

    // More or fewer bytes than announced are refused.
    SealedFile::Writer writer([](std::string_view) {}, 3, "pw", "", "", SealParams::Cheapest());
    writer.Write("ab");
    EXPECT_THROW(writer.Finish(), std::length_error);
    EXPECT_THROW(writer.Write("cd"), std::length_error);
}

TEST(SealedFileTest, NewerVersionsAndUnpromptedReadsSaySo) {
    std::string bytes = SealedFile::Seal("x", "pw", "", "", SealParams::Cheapest());
    // A version of 7 is treated as newer than this reader.
    bytes[8] = 7;  // the version's low byte
    SealedFile::Header header;
    EXPECT_EQ(SealedFile::ReadHeader(bytes, header), Status::NewerVersion);
    // The header still reports the version number it read.
    EXPECT_EQ(header.version, 7u);
    RecordTree tree;
    FileSettings settings;
    ScriptedPrompt typed{{{"pw", false}}, {}};
    try {
        ParsePasswordFile(bytes, "f.qlk", tree, settings, {}, typed.Prompt());
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreError::Code::NewerVersion);
        EXPECT_STREQ(e.what(), "\"f.qlk\" needs a newer Quillock (version 7)");
    }
    // The prompt is never called for a file from a newer version.
    EXPECT_TRUE(typed.seen.empty());

    // A caller that cannot ask for a sealed file's secret learns so; it is not read as legacy.
    const std::string sealed = SealedFile::Seal("x", "pw", "", "", SealParams::Cheapest());
    try {
        // No prompt is passed, so the secret cannot be asked for and the read throws with code
        // Sealed.
        ParsePasswordFile(sealed, "f.qlk", tree, settings, {});
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreError::Code::Sealed);
    }
}

TEST(SealedFileTest, ChangedPasswordAndHintRewrapTheKey) {
    TempDir dir;
    SampleTree s;
    FileSettings settings = Settings();
    WritePasswordFile(dir / "a.qlk", s.tree, settings, kSealedCheap);
    const std::string first = ReadWholeFile(dir / "a.qlk");
    // The second write changes all three: the password, the answer and the question.
    settings.masterPassword = "new pw";
    settings.hintAnswer = "Fido";
    settings.hintQuestion = "Dog's name?";
    WritePasswordFile(dir / "a.qlk", s.tree, settings, kSealedCheap);
    const std::string second = ReadWholeFile(dir / "a.qlk");
    // The old password and answer both fail, and the new ones open the file.
    EXPECT_EQ(SealedFile::Open(second, "master pw", Secret::Password).status, Status::WrongSecret);
    EXPECT_EQ(SealedFile::Open(second, "Rex", Secret::HintAnswer).status, Status::WrongSecret);
    EXPECT_EQ(SealedFile::Open(second, "new pw", Secret::Password).status, Status::Opened);
    EXPECT_EQ(SealedFile::Open(second, "Fido", Secret::HintAnswer).status, Status::Opened);
    SealedFile::Header header;
    SealedFile::ReadHeader(second, header);
    EXPECT_EQ(header.hintQuestion, "Dog's name?");
    // New salts: the same password seals differently each time.
    EXPECT_NE(SealedFile::Seal("x", "pw", "", "", SealParams::Cheapest()),
              SealedFile::Seal("x", "pw", "", "", SealParams::Cheapest()));
}

// The container rebuilt here from its layout with the library's primitives, against fixed
// random bytes: the sealer must produce exactly these bytes.
TEST(SealedFileTest, KnownAnswer) {
    // sodium_init must succeed before the library's primitives are called directly below.
    ASSERT_GE(sodium_init(), 0);
    unsigned char next = 0;
    std::vector<std::vector<unsigned char>> draws;
    // Hands out consecutive byte values across all draws, so no two draws share bytes, and keeps
    // each draw to rebuild the expected file.
    const SealedFile::RandomFill fill = [&](unsigned char* buffer, std::size_t size) {
        std::vector<unsigned char> drawn(size);
        for (auto& b : drawn)
            b = next++;
        std::copy(drawn.begin(), drawn.end(), buffer);
        draws.push_back(drawn);
    };
    const SealParams params = SealParams::Cheapest();
    const std::string legacy = "the legacy bytes";
    const std::string sealed = SealedFile::Seal(legacy, "pw", "Q?", "ans", params, fill);
    // Draws in order: file key; password salt, nonce; answer salt, nonce; stream header.
    ASSERT_EQ(draws.size(), 6u);
    const auto& fileKey = draws[0];

    // The payload: the legacy byte count, the bytes, and an empty stamp table.
    std::string payload(1, static_cast<char>(legacy.size()));
    payload.append(7, '\0');
    payload += legacy;
    payload.append(4, '\0');

    // The first 12 bytes are written as the sealer writes them, followed by opsLimit and memLimit
    // as 8 little-endian bytes each.
    std::string expected("QLKSEAL\0\x02\0\0\0", 12);
    for (std::uint64_t v : {params.opsLimit, params.memLimit})
        for (int i = 0; i < 8; ++i)
            expected.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    // A byte the layout lists as text encoding, then the question length 2 as four little-endian
    // bytes, then the question text.
    expected += std::string("\x01\x02\0\0\0Q?", 7);
    // The payload size, 28, fits in the low byte of these eight.
    for (int i = 0; i < 8; ++i)
        expected.push_back(static_cast<char>(i == 0 ? payload.size() : 0));
    // The slot count: two slots follow.
    expected.push_back('\x02');
    const char* secrets[] = {"pw", "ans"};
    // Kind 0 is the password's slot and 1 the answer's. Each wraps the file key under a key
    // derived from its own secret and salt with Argon2id.
    for (unsigned char kind = 0; kind < 2; ++kind) {
        const auto& salt = draws[1 + 2 * kind];
        const auto& nonce = draws[2 + 2 * kind];
        std::array<unsigned char, 32> wrapping{};
        ASSERT_EQ(crypto_pwhash(wrapping.data(), 32, secrets[kind], std::strlen(secrets[kind]),
                                salt.data(), params.opsLimit, params.memLimit,
                                crypto_pwhash_ALG_ARGON2ID13),
                  0);
        std::array<unsigned char, 48> wrapped{};
        crypto_aead_xchacha20poly1305_ietf_encrypt(wrapped.data(), nullptr, fileKey.data(), 32,
                                                   &kind, 1, nullptr, nonce.data(),
                                                   wrapping.data());
        expected.push_back(static_cast<char>(kind));
        expected.append(salt.begin(), salt.end());
        expected.append(nonce.begin(), nonce.end());
        expected.append(wrapped.begin(), wrapped.end());
    }
    // Everything from the start through the last slot is the stream's additional data, so changing
    // any header byte breaks the stream.
    const std::string additional = expected;
    const auto& streamHeader = draws[5];
    expected.append(streamHeader.begin(), streamHeader.end());
    // The only segment's key: derived from the file key for segment 0.
    std::array<unsigned char, 32> segmentKey{};
    // Subkey id 0 with this eight-byte context gives the one segment's key; crypto_kdf contexts
    // are exactly eight bytes long.
    crypto_kdf_derive_from_key(segmentKey.data(), 32, 0, "QLKSEAL1", fileKey.data());
    crypto_secretstream_xchacha20poly1305_state state;
    ASSERT_EQ(crypto_secretstream_xchacha20poly1305_init_pull(&state, streamHeader.data(),
                                                              segmentKey.data()),
              0);
    std::vector<unsigned char> chunk(payload.size() +
                                     crypto_secretstream_xchacha20poly1305_ABYTES);
    // The whole 28-byte payload goes into a single chunk tagged FINAL.
    crypto_secretstream_xchacha20poly1305_push(
        &state, chunk.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
        payload.size(), reinterpret_cast<const unsigned char*>(additional.data()),
        additional.size(), crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    expected.append(chunk.begin(), chunk.end());
    // The sealer's output must match the rebuilt bytes exactly.
    EXPECT_EQ(sealed, expected);

    // And the stream opens with the ordinary receiving end, as any reader would do it.
    crypto_secretstream_xchacha20poly1305_state pull;
    ASSERT_EQ(crypto_secretstream_xchacha20poly1305_init_pull(&pull, streamHeader.data(),
                                                              segmentKey.data()),
              0);
    std::vector<unsigned char> plain(payload.size());
    unsigned char tag = 0;
    // The pull side decrypts with the same additional data, and the chunk's tag must read FINAL.
    ASSERT_EQ(crypto_secretstream_xchacha20poly1305_pull(
                  &pull, plain.data(), nullptr, &tag, chunk.data(), chunk.size(),
                  reinterpret_cast<const unsigned char*>(additional.data()), additional.size()),
              0);
    EXPECT_EQ(tag, crypto_secretstream_xchacha20poly1305_TAG_FINAL);
}

}  // namespace
}  // namespace quillock
