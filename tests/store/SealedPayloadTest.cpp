// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/AtomicFile.h"
#include "store/FileSession.h"
#include "store/Import.h"
#include "store/RandomSource.h"
#include "store/SealedFile.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"
#include "tests/store/TreeFixtures.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using testing_support::TempDir;

// A file sealed by the first version of the format, before texts were UTF-8 and records had
// stamps: password "pw", hint "Q\xE9?" / "ans", cheapest derivation, all texts in Windows-1252.
// Root "Caf\xE9" holding the item "Stra\xDF" "e" (user "\xE9l\xE8ve", password "p\xE4ss").
const char kVersion1Hex[] =
    "514c4b5345414c0001000000010000000000000000200000000000000300000051e93f82020000000000000200"
    "a5aa2379417ae8115d950957d69ac09424aec1501e43e95d634533db1a0e573f640f28612b4895442738193529"
    "9d0937b7281293e8a32deda8feda4faba52a71c0199dff4215d8281eb599f109d67656a16e42a901786392019c"
    "5c040509bd06a6a43787771ce2725ce42fea54e4d268b6be0d84d200a5cc32dbc1b1f6b3f4bf12529b018acef0"
    "64e0a59684a2779b293b14afe53ea87a0075c4b869b641391357828a74e78fd7029bff8657aa93166c1ee7259e"
    "16912e95afc4d89c1b351c09d5a050d148c568b5eae9ce7ea5e788924a2dcaf7e33b606b89d2cd851a575c9e2c"
    "e23850319b97bf54aa94f4113620f4401933883bd24f86d0f1c91ab88b175a74f42ed5ee49e3e807027414aa7c"
    "3c233934b7083df1be50218466983d73b86b0a7d2cf802d57b943abf66b757101465fc71da82e566647b266cda"
    "67854f22024919508e38eeda657334ea96ff603da964d4676a86106099fb781fcd0a6ef7522bbd0a72a415ebc3"
    "24f3b64a2e02eee4853f44333d14357ab205170b371386bf933c5d98d35fdb43540a489644912b545a9da556e8"
    "ba6038f73f437b70c0654a175d19e34d3df20e3c8aec00814770b1ca31f569d29a743391a8ea3715cfa0e5fe70"
    "e7927886eecb809b356d4cb4514d003c598f743e25c83f48c48aeb935590f8d711a37fa885401c5c63fbe4fb93"
    "6753257ba69cef9bc4f620b0ae80d6647e4a228f6d03a96410a4c1ccfd530be526d95a915b674076025d897573"
    "3a88dd8fc37035dac39f714029d1e1c2787cb78034c06fac8d43d2a6325299af854267337a2f381c4cec27e522"
    "8a36330a6f4e3a12b7064530b0a531f9f5d57ae00b5e45ef8b035e20a7368b4cb1461816962f082e641bef9a81"
    "312fa13ba82f5ff000bd2d924daea335d1084c4688081ef138e6560661cb13cf05e9f1ebc40b1c7ff146008c48"
    "3c71889dc6ca46f66ffd77dd79dbb3089ea04ab25bcc8f43ef38a743a7a9c7879f530bad3b475dcaef05ae8ebe"
    "a9ae7bfe92b996da077bc30bca3de2cb785f54564541d6d8bfa72c7d066e98721ebccd42157825890657f232c0"
    "69d9eebd075a85027ca21ee8a7b15f57e83698ca4447afa480ebc68d485171e026c1ac37008d93764e8f3a5ffd"
    "a8e0a98a1eed50c3d764ff6e979c456b8f6a8df49a3a9aba56008992cfacfbc41aebfc7f1f5cf187e52da4e29d"
    "ee2f466bd8";

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

SealedPasswordPrompt Typing(std::string secret, std::vector<std::string>* questions = nullptr) {
    return [secret, questions](const SealedPromptState& state) -> std::optional<SealedEntry> {
        if (questions != nullptr)
            questions->push_back(state.file.hintQuestion);
        if (state.failedAttempts > 0)
            return std::nullopt;
        return SealedEntry{SecretString(secret), false};
    };
}

bool Accept(const FileSettings&) {
    return true;
}

// Draws 0, 1, 2 ... in turn, so ids are predictable and differ.
struct CountingRandom : RandomSource {
    std::uint32_t next = 1;
    std::uint32_t Uniform(std::uint32_t bound) override { return next++ % bound; }
};

// A session with a clock the test sets, on a file R { C1 { I1 }, I2 } made in it.
struct StampedSession {
    explicit StampedSession(bool sealed) {
        session.SetSealParams(SealParams::Cheapest());
        session.Stamper().SetClock([this] { return now; });
        session.Stamper().SetRandom(&random);
        session.Create((dir.path() / "s.qlk").string(), "pw", "", "", "R", sealed);
        R = session.Tree().FirstRoot();
        C1 = Add(R, "C1", NodeKind::Category);
        I1 = Add(C1, "I1", NodeKind::Item);
        I2 = Add(R, "I2", NodeKind::Item);
    }
    // A sample record in the session's texts.
    TreeNode* Add(TreeNode* parent, const std::string& name, NodeKind kind) {
        PasswordNode record = testing_support::Record(name, kind);
        RecodeRecord(record, CodePage::Default(), session.TextEncoding());
        return session.Apply(Edit::Insert(parent, TVI_LAST, std::move(record))).node;
    }
    // Opens the file in another session, this one closing it first.
    void Reopen(FileSession& into) {
        const std::string path = session.Path();
        session.Close();
        into.Open(path, Accept, Typing("pw"));
    }
    std::vector<RecordStamp> Stamps() const {
        std::vector<RecordStamp> all;
        session.Tree().ForEachPreOrder(
            [&](const TreeNode& n, std::size_t) { all.push_back(n.stamp()); });
        return all;
    }
    TempDir dir;
    CountingRandom random;
    std::int64_t now = 1000;
    FileSession session;
    TreeNode *R, *C1, *I1, *I2;
};

// Texts of any script go into a sealed file and come back as typed, through a save and an open;
// a legacy file refuses what its code page lacks, naming the record, the field and the
// character, and keeps everything as it was.
TEST(SealedText, AnyTextRoundTripsInASealedFileAndALegacyOneSaysWhatItCannotHold) {
    struct Case {
        const char* name;
        std::string text;
        const char* refused;  // what unsealing names; null when Windows-1252 holds it
    } cases[] = {
        {"Latin-1", "Gr\u00fc\u00dfe, caf\u00e9", nullptr},
        {"Polish", "\u0141\u00f3d\u017a", "\"\u0141\" (U+0141)"},
        {"Japanese", "\u30d1\u30b9\u30ef\u30fc\u30c9", "\"\u30d1\" (U+30D1)"},
        {"emoji", "key \U0001F511", "\"\U0001F511\" (U+1F511)"},
        {"controls", "tab\there\x01\x1f", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampedSession s(true);
        PasswordNode record = s.I1->record();
        record.password = c.text;
        record.notes = c.text + "\r\n" + c.text;
        s.session.Apply(Edit::SetRecord(s.I1, record));
        FileSettings settings = s.session.Settings();
        settings.hintQuestion = c.text + "?";
        settings.hintAnswer = "a long enough answer";
        s.session.Apply(Edit::SetSettings(settings));
        s.session.Save();

        FileSession back;
        std::vector<std::string> questions;
        back.Open(s.session.Path(), Accept, Typing("pw", &questions),
                  FileSession::Access::ReadOnly);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], c.text + "?");
        const TreeNode* item = back.Tree().FirstRoot()->child(0)->child(0);
        EXPECT_EQ(item->record(), record);
        EXPECT_EQ(back.Settings().hintQuestion, c.text + "?");
        EXPECT_TRUE(back.TextEncoding().IsUtf8());

        // To the legacy format: Windows-1252 bytes, or a refusal that changes nothing.
        if (c.refused == nullptr) {
            back.SetSealed(false);
            EXPECT_EQ(back.Tree().FirstRoot()->child(0)->child(0)->record().password,
                      *CodePage::Default().FromUtf8(c.text));
            continue;
        }
        try {
            back.SetSealed(false);
            ADD_FAILURE() << "unsealed";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::InvalidEdit);
            EXPECT_NE(std::string(e.what()).find("the hint question of the file holds the "
                                                 "character " +
                                                 std::string(c.refused) +
                                                 ", which code page WINDOWS-1252 cannot hold"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(back.IsSealed());
        EXPECT_EQ(back.Settings().hintQuestion, c.text + "?");
        // With the question plain, the record is named.
        FileSettings plain = back.Settings();
        plain.hintQuestion = "Q?";
        back.Apply(Edit::SetSettings(plain));
        try {
            back.SetSealed(false);
            ADD_FAILURE() << "unsealed";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("the password of \"I1\" holds the character " +
                                                 std::string(c.refused)),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(back.Tree().FirstRoot()->child(0)->child(0)->record(), record);
    }
}

// Sealing converts a legacy file's code-page texts, the journal's too, so Undo after sealing
// brings back text of the sealed file; unsealing converts them back to the very bytes.
TEST(SealedText, SealingAndUnsealingConvertTheTextsAndTheJournal) {
    StampedSession s(false);
    PasswordNode record = s.I1->record();
    record.title = "Caf\xE9";
    s.session.Apply(Edit::SetRecord(s.I1, record));
    record.title =
        "Stra\xDF"
        "e";
    s.session.Apply(Edit::SetRecord(s.I1, record));

    s.session.SetSealed(true);
    EXPECT_EQ(s.I1->record().title, "Stra\u00dfe");
    s.session.Undo();
    EXPECT_EQ(s.I1->record().title, "Caf\u00e9");
    s.session.Redo();
    s.session.SetSealed(false);
    EXPECT_EQ(s.I1->record().title,
              "Stra\xDF"
              "e");
    s.session.Undo();
    EXPECT_EQ(s.I1->record().title, "Caf\xE9");

    // A byte Windows-1252 leaves undefined has no character to become: sealing refuses.
    record = s.I2->record();
    record.userName = "x\x81y";
    s.session.Apply(Edit::SetRecord(s.I2, record));
    try {
        s.session.SetSealed(true);
        ADD_FAILURE() << "sealed";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "the user name of \"I2\" holds the byte 0x81, which code page WINDOWS-1252 "
                      "does not define"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(s.session.IsSealed());
}

// Every kind of edit stamps what it changes, and Undo and Redo put back the stamps exactly.
TEST(RecordStamps, EachEditStampsAndUndoRestores) {
    struct Case {
        const char* name;
        std::function<Edit(StampedSession&)> make;
        // Checks the stamps after the edit against those before (pre-order R, C1, I1, I2).
        std::function<void(StampedSession&, const std::vector<RecordStamp>&)> check;
    } cases[] = {
        {"insert",
         [](StampedSession& s) {
             return Edit::Insert(s.C1, TVI_FIRST, testing_support::Record("N", NodeKind::Item));
         },
         [](StampedSession& s, const std::vector<RecordStamp>& before) {
             const RecordStamp& made = s.C1->child(0)->stamp();
             EXPECT_TRUE(made.HasId());
             EXPECT_EQ(made.created, 5000);
             EXPECT_EQ(made.changed, 5000);
             EXPECT_EQ(made.base, 0);
             for (const RecordStamp& old : before)
                 EXPECT_NE(old.id, made.id);
         }},
        {"copy", [](StampedSession& s) { return Edit::Copy(*s.C1, nullptr, TVI_LAST); },
         [](StampedSession& s, const std::vector<RecordStamp>& before) {
             const TreeNode* copy = s.session.Tree().Top()->child(1);
             for (const TreeNode* n : {copy, static_cast<const TreeNode*>(copy->child(0))}) {
                 EXPECT_EQ(n->stamp().created, 5000);
                 EXPECT_NE(n->stamp().id, before[1].id);
                 EXPECT_NE(n->stamp().id, before[2].id);
             }
             EXPECT_NE(copy->stamp().id, copy->child(0)->stamp().id);
             EXPECT_EQ(s.C1->stamp(), before[1]);
         }},
        {"set record",
         [](StampedSession& s) {
             PasswordNode r = s.I1->record();
             r.password = "changed";
             return Edit::SetRecord(s.I1, r);
         },
         [](StampedSession& s, const std::vector<RecordStamp>& before) {
             EXPECT_EQ(s.I1->stamp().id, before[2].id);
             EXPECT_EQ(s.I1->stamp().created, before[2].created);
             EXPECT_EQ(s.I1->stamp().base, before[2].changed);
             EXPECT_EQ(s.I1->stamp().changed, 5000);
         }},
        {"move", [](StampedSession& s) { return Edit::Move(s.I1, s.R, TVI_LAST); },
         [](StampedSession& s, const std::vector<RecordStamp>& before) {
             EXPECT_EQ(s.I1->stamp().id, before[2].id);
             EXPECT_EQ(s.I1->stamp().base, before[2].base);
             EXPECT_EQ(s.I1->stamp().changed, 5000);
         }},
        {"import",
         [](StampedSession& s) {
             // The edit takes the records; the tree they came in goes.
             RecordTree incoming;
             testing_support::Add(incoming, nullptr, "Imported", NodeKind::Item);
             return Edit::Import(s.R, incoming);
         },
         [](StampedSession& s, const std::vector<RecordStamp>&) {
             const TreeNode* imported = s.R->child(s.R->childCount() - 1);
             EXPECT_TRUE(imported->stamp().HasId());
             EXPECT_EQ(imported->stamp().created, 5000);
         }},
        {"compound",
         [](StampedSession& s) {
             PasswordNode r = s.I2->record();
             r.notes = "n";
             std::vector<Edit> parts;
             parts.push_back(Edit::SetRecord(s.I2, r));
             parts.push_back(Edit::Move(s.I2, s.C1, TVI_FIRST));
             return Edit::Compound(std::move(parts));
         },
         [](StampedSession& s, const std::vector<RecordStamp>& before) {
             EXPECT_EQ(s.I2->stamp().id, before[3].id);
             EXPECT_EQ(s.I2->stamp().base, before[3].changed);
             EXPECT_EQ(s.I2->stamp().changed, 5000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampedSession s(true);
        s.now = 2000;
        // A first change, so that base and changed differ from created.
        PasswordNode r = s.I1->record();
        r.userName = "first";
        s.session.Apply(Edit::SetRecord(s.I1, r));
        const std::vector<RecordStamp> before = s.Stamps();
        ASSERT_EQ(before.size(), 4u);
        ASSERT_EQ(before[2].changed, 2000);
        s.now = 5000;
        ASSERT_TRUE(s.session.Apply(c.make(s)));
        c.check(s, before);
        const std::vector<RecordStamp> after = s.Stamps();
        s.now = 9000;
        s.session.Undo();
        EXPECT_EQ(s.Stamps(), before);
        s.session.Redo();
        EXPECT_EQ(s.Stamps(), after);
    }
}

// Stamps are kept by a sealed file: they come back from a save, and an older file's records and
// a legacy file's, once sealed, get ids with unknown times. A legacy file holds none.
TEST(RecordStamps, SealedFilesKeepThemAndOlderOrLegacyRecordsGetIds) {
    StampedSession s(true);
    s.session.Save();
    const std::vector<RecordStamp> saved = s.Stamps();
    FileSession back;
    s.Reopen(back);
    std::vector<RecordStamp> read;
    back.Tree().ForEachPreOrder([&](const TreeNode& n, std::size_t) { read.push_back(n.stamp()); });
    EXPECT_EQ(read, saved);
    for (const RecordStamp& stamp : read)
        EXPECT_TRUE(stamp.HasId());

    // Unsealed, the file is the legacy bytes of the records alone; read back, no record has an
    // id, until the file is sealed again.
    back.SetSealed(false);
    back.Save();
    EXPECT_EQ(ReadWholeFile(back.Path()), SerializePasswordFile(back.Tree(), back.Settings()));
    const std::string path = back.Path();
    back.Close();
    FileSession legacy;
    legacy.Open(path, Accept, {});
    const TreeNode* root = legacy.Tree().FirstRoot();
    EXPECT_FALSE(root->stamp().HasId());
    legacy.SetSealed(true);
    EXPECT_TRUE(root->stamp().HasId());
    EXPECT_EQ(root->stamp().created, 0);
    EXPECT_EQ(root->stamp().changed, 0);
}

// A file of the first sealed version opens: its code-page texts, the question shown before the
// password included, come in as UTF-8, its records get ids, and its next save is of the current
// version, which opens the same.
TEST(SealedText, AFileOfTheFirstVersionOpensAndIsSavedAsTheCurrentOne) {
    TempDir dir;
    const std::string path = (dir.path() / "v1.qlk").string();
    WriteFileAtomically(path, FromHex(kVersion1Hex));
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        FileSession session;
        session.SetSealParams(SealParams::Cheapest());
        std::vector<std::string> questions;
        session.Open(path, Accept, Typing("pw", &questions));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Q\u00e9?");
        EXPECT_TRUE(session.IsSealed());
        const TreeNode* root = session.Tree().FirstRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->record().title, "Caf\u00e9");
        const PasswordNode& item = root->child(0)->record();
        EXPECT_EQ(item.title, "Stra\u00dfe");
        EXPECT_EQ(item.userName, "\u00e9l\u00e8ve");
        EXPECT_EQ(item.password, "p\u00e4ss");
        EXPECT_EQ(session.Settings().hintQuestion, "Q\u00e9?");
        EXPECT_TRUE(root->stamp().HasId());
        session.Save();
        SealedFile::Header header;
        ASSERT_EQ(SealedFile::ReadHeader(ReadWholeFile(path), header), SealedFile::Status::Opened);
        EXPECT_EQ(header.version, SealedFile::kVersion);
        EXPECT_EQ(header.hintQuestion, "Q\u00e9?");
    }
}

// A sealed file with the given payload, for payloads no writer makes: password "pw", no hint.
std::string SealPayload(const std::string& payload) {
    EXPECT_GE(sodium_init(), 0);
    const SealParams params = SealParams::Cheapest();
    std::string out("QLKSEAL\0\x02\0\0\0", 12);
    const auto word = [&out](std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    word(params.opsLimit, 8);
    word(params.memLimit, 8);
    out.push_back('\x01');
    word(0, 4);
    word(payload.size(), 8);
    out.push_back('\x01');
    std::array<unsigned char, 32> fileKey{};
    std::array<unsigned char, 16> salt{};
    std::array<unsigned char, 24> nonce{};
    std::array<unsigned char, 32> wrapping{};
    randombytes_buf(fileKey.data(), fileKey.size());
    randombytes_buf(salt.data(), salt.size());
    randombytes_buf(nonce.data(), nonce.size());
    EXPECT_EQ(crypto_pwhash(wrapping.data(), 32, "pw", 2, salt.data(), params.opsLimit,
                            params.memLimit, crypto_pwhash_ALG_ARGON2ID13),
              0);
    std::array<unsigned char, 48> wrapped{};
    const unsigned char kind = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(wrapped.data(), nullptr, fileKey.data(), 32, &kind,
                                               1, nullptr, nonce.data(), wrapping.data());
    out.push_back('\0');
    out.append(salt.begin(), salt.end());
    out.append(nonce.begin(), nonce.end());
    out.append(wrapped.begin(), wrapped.end());
    const std::string additional = out;
    std::array<unsigned char, 32> segmentKey{};
    crypto_kdf_derive_from_key(segmentKey.data(), 32, 0, "QLKSEAL1", fileKey.data());
    crypto_secretstream_xchacha20poly1305_state state;
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_HEADERBYTES> header{};
    crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), segmentKey.data());
    out.append(header.begin(), header.end());
    std::vector<unsigned char> chunk(payload.size() + crypto_secretstream_xchacha20poly1305_ABYTES);
    crypto_secretstream_xchacha20poly1305_push(
        &state, chunk.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
        payload.size(), reinterpret_cast<const unsigned char*>(additional.data()),
        additional.size(), crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    out.append(chunk.begin(), chunk.end());
    return out;
}

std::string Word(std::uint64_t v, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return bytes;
}

// A stamp table that does not fit its legacy bytes or its records is damage, refused like any
// other; the same payload made whole opens.
TEST(RecordStamps, ADamagedOrCutStampTableIsRefused) {
    testing_support::SampleTree sample;  // 7 records
    const std::string legacy =
        SerializePasswordFile(sample.tree, FileSettings::NewFile("pw", "", ""));
    const std::string stamp(SealedFile::kStampSize, '\x07');
    std::string stamps7;
    for (int i = 0; i < 7; ++i)
        stamps7 += stamp;
    const std::string whole = Word(legacy.size(), 8) + legacy + Word(7, 4) + stamps7;
    struct Case {
        const char* name;
        std::string payload;
    } cases[] = {
        {"too short for the legacy count", std::string(5, '\0')},
        {"legacy count beyond the payload", Word(legacy.size() + 1, 8) + legacy + Word(0, 4)},
        {"legacy count near 2^64", Word(~std::uint64_t{0} - 3, 8) + legacy + Word(7, 4)},
        {"no stamp count", Word(legacy.size(), 8) + legacy},
        {"a stamp cut short", whole.substr(0, whole.size() - 1)},
        {"a byte after the stamps", whole + "x"},
        {"stamp count near 2^32", Word(legacy.size(), 8) + legacy + Word(0xFFFFFFFF, 4) + stamps7},
        {"fewer stamps than records",
         Word(legacy.size(), 8) + legacy + Word(6, 4) + stamps7.substr(stamp.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordTree tree;
        FileSettings settings;
        try {
            ParsePasswordFile(SealPayload(c.payload), "/x/a.qlk", tree, settings, {}, Typing("pw"));
            ADD_FAILURE() << "read";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::Damaged);
        }
        EXPECT_EQ(tree.Count(), 0u);
    }
    RecordTree tree;
    FileSettings settings;
    ParsePasswordFile(SealPayload(whole), "/x/a.qlk", tree, settings, {}, Typing("pw"));
    EXPECT_TRUE(testing_support::SameSubtrees(tree.Top(), sample.tree.Top()));
    EXPECT_EQ(tree.FirstRoot()->stamp().created, 0x0707070707070707);
}

// Records imported into a sealed file come in as UTF-8; a legacy file refuses an import holding
// what its code page lacks, naming it, and adds nothing.
TEST(SealedText, ImportsJoinTheOpenFilesTexts) {
    StampedSession sealed(true);
    RecordTree tree;
    PasswordNode item = testing_support::Record("\u0141\u00f3d\u017a", NodeKind::Item);
    item.password = "pw";
    tree.Insert(nullptr, TVI_LAST, item);
    const std::string sealedSource = (sealed.dir.path() / "source.qlk").string();
    WritePasswordFile(sealedSource, tree, FileSettings::NewFile("pw", "", ""),
                      WriteOptions{true, SealParams::Cheapest()});

    StampedSession legacy(false);
    const std::size_t before = legacy.session.Tree().Count();
    try {
        ImportPasswordFile(sealedSource, legacy.session, legacy.R, {}, Typing("pw"));
        ADD_FAILURE() << "imported";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("\"\u0141\" (U+0141)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(legacy.session.Tree().Count(), before);

    // A legacy file's Windows-1252 becomes UTF-8 in the sealed one.
    RecordTree latin;
    latin.Insert(nullptr, TVI_LAST, testing_support::Record("Caf\xE9", NodeKind::Item));
    const std::string legacySource = (sealed.dir.path() / "latin.qlk").string();
    WritePasswordFile(legacySource, latin, FileSettings::NewFile("pw", "", ""));
    ImportPasswordFile(legacySource, sealed.session, sealed.R, Accept, Typing("pw"));
    EXPECT_EQ(sealed.R->child(sealed.R->childCount() - 1)->record().title, "Caf\u00e9");
}

}  // namespace
}  // namespace quillock
