// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "CliFixture.h"
#include "cli/LoadedFile.h"
#include "cli/PasswordInput.h"
#include "cli/TextCodec.h"
#include "store/FieldCipher.h"
#include "store/SealedFile.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"

namespace quillock::cli::testing_support {
namespace {

// The file's legacy bytes, unlocked with `password`; nothing when the file is not sealed or the
// password does not open it.
std::optional<std::string> Unlocked(const std::string& bytes, const std::string& password) {
    if (!SealedFile::IsSealed(bytes))
        return std::nullopt;
    SealedFile::Opened opened = SealedFile::Open(bytes, password, SealedFile::Secret::Password);
    if (opened.status != SealedFile::Status::Opened)
        return std::nullopt;
    return opened.legacy.str();
}

// seal, work on the sealed file, unseal: the legacy bytes come back unchanged all the way.
TEST_F(CliTest, SealAndUnsealRoundTrip) {
    const std::string legacy = Bytes();
    WriteFileAtomically(file + ".orig", legacy);
    const std::string listed = Run({"ls", file, "-R"}).out;
    const RunResult sealed = Run({"seal", file});
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    const std::optional<std::string> inside = Unlocked(Bytes(), "pw");
    ASSERT_TRUE(inside.has_value());
    // Inside the seal: the same records, with their Windows-1252 texts ("Caf\xE9") in UTF-8.
    std::unique_ptr<StoredFile> stored = ReadStored(file + ".orig");
    RecodeDetachedTree(stored->tree, CodePage::Default(), CodePage::Utf8());
    RecodeSettings(stored->settings, CodePage::Default(), CodePage::Utf8());
    EXPECT_EQ(*inside, SerializePasswordFile(stored->tree, stored->settings));
    EXPECT_NE(*inside, legacy);

    // Other commands read it, and a change saves it sealed again.
    EXPECT_EQ(Run({"ls", file, "-R"}).out, listed);
    EXPECT_EQ(Run({"ls", file}, "wrong\n").status, 2);
    ASSERT_EQ(Run({"add", file, "/New", "--item"}).status, 0);
    ASSERT_TRUE(Unlocked(Bytes(), "pw").has_value());
    ASSERT_EQ(Run({"rm", file, "/New"}).status, 0);

    const std::string copy = dir / "copy.qlk";
    const RunResult unsealed = Run({"unseal", file, copy});
    ASSERT_EQ(unsealed.status, 0) << unsealed.err;
    EXPECT_NE(unsealed.err.find("warning: '" + copy + "' is not sealed"), std::string::npos)
        << unsealed.err;
    EXPECT_EQ(ReadWholeFile(copy), legacy);
    EXPECT_TRUE(SealedFile::IsSealed(Bytes()));
    // An existing output is left alone, and the wrong password writes nothing.
    EXPECT_EQ(Run({"unseal", file, copy}).status, 1);
    EXPECT_EQ(Run({"unseal", file, dir / "other.qlk"}, "wrong\n").status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.qlk"));
}

// A command that changes a sealed file saves it with the key that unlocked it: the password is
// derived once, for the read, however often the file is saved.
TEST_F(CliTest, SavingASealedFileDerivesNoSecondKey) {
    const std::string sealed = dir / "sealed.qlk";
    WritePasswordFile(sealed, ReadStored(file)->tree, FileSettings::NewFile("pw", "", ""),
                      WriteOptions{true, SealParams::Cheapest()});
    char typed[] = "pw\n";
    std::FILE* in = fmemopen(typed, sizeof typed - 1, "r");
    std::FILE* warnings = std::tmpfile();
    ASSERT_TRUE(in != nullptr && warnings != nullptr);
    PasswordInput passwords(in, warnings);
    const TextCodec codec(CodePage::Default());
    const std::uint64_t before = SealedFile::Derivations(SealedFile::Secret::Password);
    {
        LoadedFile loaded(sealed, LoadedFile::Access::Write, passwords, codec,
                          FieldCipher::Default(), warnings);
        loaded.Save();
        loaded.Save();
    }
    EXPECT_EQ(SealedFile::Derivations(SealedFile::Secret::Password) - before, 1u);
    std::fclose(in);
    std::fclose(warnings);
    EXPECT_EQ(Unlocked(ReadWholeFile(sealed), "pw"),
              SerializePasswordFile(ReadStored(file)->tree, FileSettings::NewFile("pw", "", "")));
}

TEST_F(CliTest, CreateSealedAndImportFromASealedFile) {
    // The answer opens the file too, so it must be as hard to guess as a fair password.
    const char* kAnswer = "a lilac dachshund named Oswin";
    const std::string made = dir / "made.qlk";
    const RunResult created =
        Run({"create", made, "--sealed", "--hint-question", "Q?", "--hint-answer", kAnswer},
            "new pw\nnew pw\n");
    ASSERT_EQ(created.status, 0) << created.err;
    const std::string bytes = ReadWholeFile(made);
    ASSERT_TRUE(Unlocked(bytes, "new pw").has_value());
    SealedFile::Header header;
    ASSERT_EQ(SealedFile::ReadHeader(bytes, header), SealedFile::Status::Opened);
    EXPECT_EQ(header.hintQuestion, "Q?");
    EXPECT_TRUE(header.hasHintAnswer);
    EXPECT_EQ(SealedFile::Open(bytes, kAnswer, SealedFile::Secret::HintAnswer).status,
              SealedFile::Status::Opened);
    EXPECT_GE(header.params.memLimit, std::uint64_t{64} << 20);

    // The sample file imports the new sealed one's records, asking for its password.
    const RunResult imported = Run({"import", file, "--qlk", made}, "pw\nnew pw\n");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Run({"import", file, "--qlk", made}, "pw\nwrong\n").status, 2);
}

// A new file is sealed unless --legacy asks for the Windows program's format: only then can
// whoever knows the format's public field key read the master password from the file.
TEST(CreateCommand, SealsUnlessAskedForTheLegacyFormat) {
    TempDir dir;
    const FieldCipher publicKey;
    for (const bool legacy : {false, true}) {
        const std::string path = dir / (legacy ? "legacy.qlk" : "default.qlk");
        std::vector<std::string> args{"create",        path, "--hint-question", "Q?",
                                      "--hint-answer", "A"};
        if (legacy)
            args.push_back("--legacy");
        const RunResult created = RunCli(args, "master pw\nmaster pw\n");
        ASSERT_EQ(created.status, 0) << created.err;
        const std::string bytes = ReadWholeFile(path);
        const bool readable = bytes.find(publicKey.Encrypt("master pw")) != std::string::npos;
        EXPECT_EQ(readable, legacy);
        EXPECT_EQ(SealedFile::IsSealed(bytes), !legacy);
        if (legacy) {
            EXPECT_EQ(ReadStored(path)->settings.masterPassword, "master pw");
        } else {
            EXPECT_THROW(ReadStored(path), StoreError);
            EXPECT_TRUE(Unlocked(bytes, "master pw").has_value());
        }
    }
    const RunResult both = RunCli({"create", dir / "both.qlk", "--legacy", "--sealed"}, "a\na\n");
    EXPECT_EQ(both.status, 64);
    EXPECT_EQ(both.err, "quillock-cli: give either --legacy or --sealed\n");
}

// A sealed file takes text of any script through add and gives it back through show; a legacy
// file refuses what its code page lacks, naming the record, the field and the character, and
// is left as it was. Unsealing refuses the same way, writing nothing.
TEST_F(CliTest, SealedFilesTakeAnyTextAndLegacyOnesSayWhatTheyCannotHold) {
    const struct {
        const char* name;
        std::string text;
        const char* lacking;  // the character Windows-1252 lacks; null when it holds them all
    } cases[] = {
        {"Latin-1", "Gr\u00fc\u00dfe caf\u00e9", nullptr},
        {"Polish", "\u0141\u00f3d\u017a", "\"\u0141\" (U+0141)"},
        {"Japanese", "\u30d1\u30b9\u30ef\u30fc\u30c9", "\"\u30d1\" (U+30D1)"},
        {"emoji", "key \U0001F511", "\"\U0001F511\" (U+1F511)"},
        {"controls", "a\tb\x01", nullptr},
    };
    const std::string legacy = Bytes();
    ASSERT_EQ(Run({"seal", file}).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/Bank/") + c.name;
        const RunResult added = Run({"add", file, path, "--item", "--user", c.text});
        ASSERT_EQ(added.status, 0) << added.err;
        const RunResult shown = Run({"show", file, path, "--show-protected"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        // Control characters are escaped on a terminal's behalf; the others come as typed.
        if (c.text.find('\x01') == std::string::npos)
            EXPECT_NE(shown.out.find("User Name: " + c.text + "\n"), std::string::npos)
                << shown.out;

        const std::string legacyFile = dir / "legacy.qlk";
        WriteFileAtomically(legacyFile, legacy);
        const RunResult refused = Run({"add", legacyFile, "/Bank/x", "--item", "--user", c.text});
        if (c.lacking == nullptr) {
            EXPECT_EQ(refused.status, 0) << refused.err;
            continue;
        }
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("cannot store the user name of 'x': it holds the character " +
                                   std::string(c.lacking) +
                                   ", which the file's code page (WINDOWS-1252) lacks"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(ReadWholeFile(legacyFile), legacy);
    }

    // Unsealing cannot keep "Łódź": it names it, fails, and writes nothing.
    const std::string out = dir / "out.qlk";
    const RunResult unsealed = Run({"unseal", file, out});
    EXPECT_EQ(unsealed.status, 1);
    EXPECT_NE(unsealed.err.find("the user name of \"Polish\" holds the character \"\u0141\" "
                                "(U+0141), which code page WINDOWS-1252 cannot hold"),
              std::string::npos)
        << unsealed.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    // Without those records it unseals, saying that the stamps stay behind.
    for (const char* name : {"Polish", "Japanese", "emoji"})
        ASSERT_EQ(Run({"rm", file, std::string("/Bank/") + name}).status, 0);
    const RunResult done = Run({"unseal", file, out});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_NE(done.err.find("change times"), std::string::npos) << done.err;
    const std::unique_ptr<StoredFile> stored = ReadStored(out);
    const TreeNode* latin = ChildTitled(ChildTitled(stored->tree.FirstRoot(), "Bank"), "Latin-1");
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->record().userName,
              "Gr\xFC\xDF"
              "e caf\xE9");
}

}  // namespace
}  // namespace quillock::cli::testing_support
