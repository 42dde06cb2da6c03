// SPDX-License-Identifier: GPL-3.0-or-later
// The companion against damaged, weak and hostile input: what it keeps, what it refuses to
// save over, and what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliFixture.h"
#include "CliRunner.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/SealedFile.h"

namespace quillock::cli::testing_support {
namespace {

namespace fs = std::filesystem;

// The sample file with its record count (the first four bytes) set to `count`.
void SetRecordCount(const std::string& path, std::int32_t count) {
    // The count is stored little-endian: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF.
    std::string bytes = ReadWholeFile(path);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    // The damaged bytes replace the file as a whole.
    WriteFileAtomically(path, bytes);
}

std::size_t RecordsIn(const std::string& path) {
    return ReadStored(path)->tree.Count();
}

TEST_F(CliTest, ADamagedCountKeepsEveryRecordAndIsNotSavedOverWithoutRepair) {
    const std::size_t records = RecordsIn(file);  // 8: root, 2 categories, 5 items
    // One count below the real number of records and one negative count; both must keep every
    // record.
    for (const std::int32_t count : {2, -1}) {
        SCOPED_TRACE(count);
        // Each count starts again from the fixture's file, since the previous pass repaired the
        // file and added "/New".
        SetUp();
        SetRecordCount(file, count);
        const std::string damaged = Bytes();

        // Reading tells and lists everything.
        const RunResult listed = Run({"ls", file, "-R"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        // A title from the sample file is still listed, and stderr warns that the file is damaged.
        EXPECT_NE(listed.out.find("Caf"), std::string::npos) << listed.out;
        EXPECT_NE(listed.err.find("is damaged"), std::string::npos) << listed.err;

        // A change is refused, and the file stays byte for byte.
        const RunResult refused = Run({"add", file, "/New", "--item"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("--repair"), std::string::npos) << refused.err;
        // Bytes() compared to the snapshot proves the refused change wrote nothing.
        EXPECT_EQ(Bytes(), damaged);

        // With --repair, every record read is saved, and the count is right again.
        const RunResult repaired = Run({"add", file, "/New", "--item", "--repair"});
        EXPECT_EQ(repaired.status, 0) << repaired.err;
        // Every record read is kept, plus the added "/New": 8 + 1 = 9.
        EXPECT_EQ(RecordsIn(file), records + 1);
        // Once repaired, reading the file gives no warning on stderr.
        EXPECT_EQ(Run({"ls", file}).err, "");
    }
}

TEST_F(CliTest, ASealedFileRefusesAWeakHintAnswer) {
    const std::string made = dir / "weak.qlk";
    // The master password goes in twice, for the prompt and its confirmation.
    const RunResult weak =
        Run({"create", made, "--sealed", "--hint-question", "Pet?", "--hint-answer", "a"},
            "Str0ng-enough pass\nStr0ng-enough pass\n");
    EXPECT_EQ(weak.status, 1);
    EXPECT_NE(weak.err.find("opens the file"), std::string::npos) << weak.err;
    // A refused create leaves no file behind.
    EXPECT_FALSE(fs::exists(made));

    const RunResult strong = Run({"create", made, "--sealed", "--hint-question", "Pet?",
                                  "--hint-answer", "a lilac dachshund named Oswin"},
                                 "Str0ng-enough pass\nStr0ng-enough pass\n");
    EXPECT_EQ(strong.status, 0) << strong.err;
    // IsSealed checks the written bytes themselves.
    EXPECT_TRUE(SealedFile::IsSealed(ReadWholeFile(made)));
    // Without a hint answer there is nothing to guess.
    EXPECT_EQ(Run({"create", dir / "none.qlk", "--sealed"}, "Str0ng-enough pass\nStr0ng-enough "
                                                               "pass\n")
                  .status,
              0);
}

TEST_F(CliTest, SealingALegacyFileSaysWhyToChangeThePasswordAndCanChangeIt) {
    // With no option, seal keeps the password and only warns on stderr, naming the option that
    // changes it.
    const RunResult kept = Run({"seal", file});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.err.find("earlier unsealed copy"), std::string::npos) << kept.err;
    EXPECT_NE(kept.err.find("--new-password-prompt"), std::string::npos) << kept.err;

    // SetUp again restores the legacy file so it can be sealed a second time.
    SetUp();
    const RunResult changed =
        Run({"seal", file, "--new-password-prompt"}, "pw\nA new pass 4 seal\nA new pass 4 seal\n");
    EXPECT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(changed.err, "");
    const std::string bytes = ReadWholeFile(file);
    // Only the new password opens the sealed file; the old one gives WrongSecret.
    EXPECT_EQ(SealedFile::Open(bytes, "A new pass 4 seal", SealedFile::Secret::Password).status,
              SealedFile::Status::Opened);
    EXPECT_EQ(SealedFile::Open(bytes, "pw", SealedFile::Secret::Password).status,
              SealedFile::Status::WrongSecret);
}

TEST_F(CliTest, ASpreadsheetSafeExportKeepsFormulasAsText) {
    RecordTree tree;
    PasswordNode root;
    root.title = "R";
    root.kind = NodeKind::Root;
    TreeNode* r = InsertNode(tree, nullptr, root);
    // The first five start with =, +, -, @ or a tab; "plain" has none, and "a=b" has its '=' only
    // after the first character.
    const char* cells[] = {"=HYPERLINK(\"http://x\")", "+1", "-2", "@SUM(A1)", "\tTab",
                           "plain", "a=b"};
    for (const char* cell : cells)
        InsertNode(tree, r, Item(cell, cell));
    WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));

    const RunResult exact = Run({"export", file, "--format", "csv"});
    ASSERT_EQ(exact.status, 0) << exact.err;
    // Without the option, the cell is exported as is (CSV doubles the quotes), and stderr suggests
    // --spreadsheet-safe.
    EXPECT_NE(exact.out.find(R"x("=HYPERLINK(""http://x"")","=HYPERLINK)x"), std::string::npos);
    EXPECT_NE(exact.err.find("--spreadsheet-safe"), std::string::npos) << exact.err;

    const RunResult safe = Run({"export", file, "--format", "csv", "--spreadsheet-safe"});
    ASSERT_EQ(safe.status, 0) << safe.err;
    // With the option, only cells starting with =, +, -, @ or a tab gain a leading apostrophe;
    // "plain" and "a=b" stay as they are.
    for (const std::string expected :
         {R"x("'=HYPERLINK(""http://x"")","'=HYPERLINK)x", R"("'+1","'+1",)", R"("'-2","'-2",)",
          R"x("'@SUM(A1)","'@SUM)x", "\"'\tTab\",\"'\tTab\",", R"("plain","plain",)",
          R"("a=b","a=b",)"})
        EXPECT_NE(safe.out.find(expected), std::string::npos) << expected << "\n" << safe.out;
    // The option only applies to CSV; with json it is a usage error (64).
    EXPECT_EQ(Run({"export", file, "--format", "json", "--spreadsheet-safe"}).status, 64);
}

}  // namespace
}  // namespace quillock::cli::testing_support
