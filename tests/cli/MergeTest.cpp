// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CliFixture.h"

namespace quillock::cli::testing_support {
namespace {

// A copy of the sample file, changed on another computer: Gmail's password and a new item in
// Bank (files without identities: records go by their paths).
class MergeTest : public CliTest {
  protected:
    // The base fixture writes the sample file; the copy then gets a new Gmail password and a new
    // item, so the two files differ in exactly these two ways.
    void SetUp() override {
        CliTest::SetUp();
        std::filesystem::copy_file(file, other);
        ASSERT_EQ(Run({"edit", other, "/Email/Gmail", "--field", "password=new"}).status, 0);
        ASSERT_EQ(Run({"add", other, "/Bank/Loan", "--item"}).status, 0);
    }
    // The name follows a sync tool's conflict-copy pattern; the conflicts test expects it to be
    // found, and kept records carry this file name in their titles.
    const std::string other = dir / "sample.sync-conflict-20261213-101500-ABCDEFG.qlk";
};

TEST_F(MergeTest, DryRunListsTheChangesAndWritesNothing) {
    const std::string before = Bytes();
    // One password per file on stdin. Status 3 means there are changes; the conflict line comes
    // before the added one.
    const RunResult result = Run({"merge", file, other, "--dry-run"}, "pw\npw\n");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.out, "conflict\t/Email/Gmail\tpassword\nadded\t/Bank/Loan\n");
    // A dry run leaves the file byte for byte.
    EXPECT_EQ(Bytes(), before);
}

TEST_F(MergeTest, MergeSavesOnceAndASecondMergeFindsNothing) {
    ASSERT_EQ(Run({"merge", file, other}, "pw\npw\n").status, 3);
    const auto stored = ReadStored(file);
    const TreeNode* email = ChildTitled(stored->tree.FirstRoot(), "Email");
    ASSERT_NE(email, nullptr);
    // The open file's own value stays under the original title.
    EXPECT_EQ(ChildTitled(email, "Gmail")->record().password, "s3cret");
    // The other side's version is kept as a second record, the Email category's child at index 1;
    // only its title up to "from <name>, " is checked, not what follows the comma.
    const TreeNode* kept = email->child(1);
    EXPECT_TRUE(kept->record().title.starts_with("Gmail (from " + std::filesystem::path(other)
                                                                      .filename()
                                                                      .string() +
                                                 ", "));
    EXPECT_EQ(kept->record().password, "new");
    EXPECT_NE(ChildTitled(ChildTitled(stored->tree.FirstRoot(), "Bank"), "Loan"), nullptr);

    const std::string merged = Bytes();
    // After the first merge the file holds both Gmail versions and Loan, so a second merge finds
    // nothing: status 0, no output and no save.
    const RunResult again = Run({"merge", file, other}, "pw\npw\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(Bytes(), merged);
}

TEST_F(MergeTest, AWrongPasswordOfTheOtherFileChangesNothing) {
    const std::string before = Bytes();
    // A wrong password for the second file gives status 2 and nothing is written.
    EXPECT_EQ(Run({"merge", file, other}, "pw\nwrong\n").status, 2);
    EXPECT_EQ(Bytes(), before);
}

// Two copies of one sealed file, each changed by the companion: records go by the identities the
// file keeps, and non-Latin titles, the other copy's name among them, come through as typed.
TEST_F(CliTest, SealedCopiesMergeByIdentityWithTheirTextsIntact) {
    // The other copy's name holds a non-ASCII character as UTF-8 bytes, and it must come through
    // in kept titles.
    const std::string mine = dir / "mine.qlk", theirs = dir / "kopie-\xC3\xBC.qlk";
    ASSERT_EQ(Run({"create", mine}, "pw\npw\n").status, 0);
    ASSERT_EQ(Run({"add", mine, "/Cr\xC3\xA8me", "--category"}).status, 0);
    // The literal is split after "\xC3\x91" because a hex escape takes every hex digit that
    // follows it, and "a" would join the escape.
    for (const char* item : {"/Cr\xC3\xA8me/\xC5\xBDlu\xC5\xA5", "/Cr\xC3\xA8me/\xC3\x91" "and\xC3\xBA",
                             "/Cr\xC3\xA8me/\xCE\xA9mega"})
        ASSERT_EQ(Run({"add", mine, item, "--item"}).status, 0) << item;
    std::filesystem::copy_file(mine, theirs);
    const auto edit = [&](const std::string& path, const char* item, const char* value) {
        const RunResult r = Run({"edit", path, std::string("/Cr\xC3\xA8me/") + item, "--field",
                                 std::string("password=") + value});
        ASSERT_EQ(r.status, 0) << r.err;
    };
    // One item is changed only in mine, one only in theirs, and one in both with different values;
    // one item is added only in theirs.
    edit(mine, "\xC5\xBDlu\xC5\xA5", "mine");
    edit(theirs, "\xC3\x91" "and\xC3\xBA", "theirs");
    edit(mine, "\xCE\xA9mega", "a");
    edit(theirs, "\xCE\xA9mega", "b");
    ASSERT_EQ(Run({"add", theirs, "/Cr\xC3\xA8me/Nov\xC3\xA9", "--item"}).status, 0);

    const RunResult merged = Run({"merge", mine, theirs}, "pw\npw\n");
    EXPECT_EQ(merged.status, 3) << merged.err;
    for (const char* line : {"changed\t/Cr\xC3\xA8me/\xC3\x91" "and\xC3\xBA\tpassword\n",
                             "conflict\t/Cr\xC3\xA8me/\xCE\xA9mega\tpassword\n",
                             "added\t/Cr\xC3\xA8me/Nov\xC3\xA9\n"})
        EXPECT_NE(merged.out.find(line), std::string::npos) << merged.out;
    // A change made only on the open side is not a merge change, so that item is not mentioned.
    EXPECT_EQ(merged.out.find("\xC5\xBDlu\xC5\xA5"), std::string::npos) << merged.out;

    const auto password = [&](const std::string& item) {
        return Run({"show", mine, "/Cr\xC3\xA8me/" + item, "--field", "password"}).out;
    };
    EXPECT_EQ(password("\xC5\xBDlu\xC5\xA5"), "mine");
    EXPECT_EQ(password("\xC3\x91" "and\xC3\xBA"), "theirs");
    // On a conflict the open file keeps its own value, "a"; theirs goes into a copy titled with
    // the other file's name.
    EXPECT_EQ(password("\xCE\xA9mega"), "a");
    const RunResult listed = Run({"ls", mine, "/Cr\xC3\xA8me"});
    EXPECT_NE(listed.out.find("\xCE\xA9mega (from kopie-\xC3\xBC.qlk, "), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("Nov\xC3\xA9\n"), std::string::npos) << listed.out;
}

// A sealed file merging a legacy copy takes its code-page texts into UTF-8; an export that
// holds a title a legacy file cannot keep stops the merge and names it.
TEST_F(MergeTest, TextsOfTheOtherSideAreConvertedOrTheMergeIsRefused) {
    const std::string sealed = dir / "sealed.qlk";
    std::filesystem::copy_file(file, sealed);
    // The copy made in SetUp is still a legacy file, so its records have no identities and are
    // matched by path.
    ASSERT_EQ(Run({"edit", other, "/Caf\xC3\xA9", "--field", "password=new"}).status, 0);
    ASSERT_EQ(Run({"seal", sealed}).status, 0);
    // Without identities on the other side the records go by path, and a record that differs
    // keeps both versions.
    const RunResult merged = Run({"merge", sealed, other}, "pw\npw\n");
    EXPECT_NE(merged.out.find("conflict\t/Caf\xC3\xA9\tpassword\n"), std::string::npos)
        << merged.out << merged.err;
    const RunResult root = Run({"ls", sealed});
    const std::string keptTitle =
        "Caf\xC3\xA9 (from " + std::filesystem::path(other).filename().string() + ", ";
    const auto kept = root.out.find(keptTitle);
    ASSERT_NE(kept, std::string::npos) << root.out;
    // The kept title goes on after the comma, so the path is cut from the ls line where the title
    // starts up to its newline, and "/" is put in front.
    const std::string keptPath = "/" + root.out.substr(kept, root.out.find('\n', kept) - kept);
    EXPECT_EQ(Run({"show", sealed, keptPath, "--field", "password"}).out, "new");

    const std::string xml = dir / "export.xml";
    WriteFileAtomically(xml, ReadWholeFile(std::string(QUILLOCK_STORE_FIXTURES) +
                                           "/keepassxc-export.xml"));
    const std::string before = Bytes();
    // The export holds a title the legacy file cannot keep; the merge stops with status 1, names
    // that title and writes nothing. Only one password is given, for the open file.
    const RunResult refused = Run({"merge", file, xml}, "pw\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), std::string::npos)
        << refused.err;
    EXPECT_EQ(Bytes(), before);
    // Into the sealed file the export merges whole, matched by path.
    const RunResult taken = Run({"merge", sealed, xml}, "pw\n");
    EXPECT_EQ(taken.status, 0) << taken.err;
    // Into the sealed file the export comes in whole as "/Passwords", and at least one "left out"
    // line is reported.
    EXPECT_NE(taken.out.find("added\t/Passwords\n"), std::string::npos) << taken.out;
    EXPECT_NE(taken.out.find("left out\t"), std::string::npos) << taken.out;
    const RunResult work = Run({"ls", sealed, "/Passwords/Email/Work"});
    // The non-Latin title is listed with the same UTF-8 bytes as in the export.
    EXPECT_EQ(work.out, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xBF\xE3\x82\xA4"
                        "\xE3\x83\x88\xE3\x83\xAB\n");
}

// The other copy's password is taken in that copy's own encoding, whatever the open file's is:
// the code page for a legacy copy, UTF-8 as typed for a sealed one.
TEST_F(CliTest, TheOtherCopysPasswordGoesInItsOwnEncoding) {
    const std::string sealed = dir / "sealed.qlk", legacyOther = dir / "legacy-other.qlk",
                      sealedOther = dir / "sealed-other.qlk";
    std::filesystem::copy_file(file, sealed);
    ASSERT_EQ(Run({"seal", sealed}).status, 0);
    // The legacy copy's password is stored as a single code-page byte, while the sealed copy below
    // stores the same password as its two UTF-8 bytes.
    WritePasswordFile(legacyOther, ReadStored(file)->tree,
                      FileSettings::NewFile("p\xE4ss", "", ""));
    RecordTree rootOnly;
    InsertNode(rootOnly, nullptr, Root("Add Categories and Passwords..."));
    WritePasswordFile(sealedOther, rootOnly, FileSettings::NewFile("p\xC3\xA4ss", "", ""),
                      WriteOptions{true, SealParams::Cheapest()});
    for (const auto& [open, other] :
         {std::pair{sealed, legacyOther}, std::pair{file, sealedOther}}) {
        SCOPED_TRACE(other);
        // Both times the second password is typed in UTF-8; status 0 shows it opened each other
        // copy, since a wrong password gives 2.
        const RunResult r = Run({"merge", open, other, "--dry-run"}, "pw\np\xC3\xA4ss\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST_F(MergeTest, ConflictsListsTheCopiesBesideTheFile) {
    // Two decoy files: one with a "conflicted copy" name and one with a plain "(copy)" name.
    std::ofstream(dir / "sample (conflicted copy 2026-12-13).qlk") << "x";
    std::ofstream(dir / "sample (copy).qlk") << "x";
    const RunResult result = Run({"conflicts", file}, "");
    EXPECT_EQ(result.status, 0);
    // Only the two conflict copies are listed, one per line, and "(copy)" is left out; "/" binds
    // tighter than "+", so the path is built first.
    EXPECT_EQ(result.out, dir / "sample (conflicted copy 2026-12-13).qlk" + "\n" + other + "\n");
}

}  // namespace
}  // namespace quillock::cli::testing_support
