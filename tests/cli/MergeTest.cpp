// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliFixture.h"

namespace quillock::cli::testing_support {
namespace {

// A copy of the sample file, changed on another computer: Gmail's password and a new item in
// Bank (files without identities: records go by their paths).
class MergeTest : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        std::filesystem::copy_file(file, other);
        ASSERT_EQ(Run({"edit", other, "/Email/Gmail", "--field", "password=new"}).status, 0);
        ASSERT_EQ(Run({"add", other, "/Bank/Loan", "--item"}).status, 0);
    }
    const std::string other = dir / "sample.sync-conflict-20261213-101500-ABCDEFG.qlk";
};

TEST_F(MergeTest, DryRunListsTheChangesAndWritesNothing) {
    const std::string before = Bytes();
    const RunResult result = Run({"merge", file, other, "--dry-run"}, "pw\npw\n");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.out, "conflict\t/Email/Gmail\tpassword\nadded\t/Bank/Loan\n");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(MergeTest, MergeSavesOnceAndASecondMergeFindsNothing) {
    ASSERT_EQ(Run({"merge", file, other}, "pw\npw\n").status, 3);
    const auto stored = ReadStored(file);
    const TreeNode* email = ChildTitled(stored->tree.FirstRoot(), "Email");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(ChildTitled(email, "Gmail")->record().password, "s3cret");
    const TreeNode* kept = email->child(1);
    EXPECT_TRUE(kept->record().title.starts_with("Gmail (from " + std::filesystem::path(other)
                                                                      .filename()
                                                                      .string() +
                                                 ", "));
    EXPECT_EQ(kept->record().password, "new");
    EXPECT_NE(ChildTitled(ChildTitled(stored->tree.FirstRoot(), "Bank"), "Loan"), nullptr);

    const std::string merged = Bytes();
    const RunResult again = Run({"merge", file, other}, "pw\npw\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(Bytes(), merged);
}

TEST_F(MergeTest, AWrongPasswordOfTheOtherFileChangesNothing) {
    const std::string before = Bytes();
    EXPECT_EQ(Run({"merge", file, other}, "pw\nwrong\n").status, 2);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(MergeTest, ConflictsListsTheCopiesBesideTheFile) {
    std::ofstream(dir / "sample (conflicted copy 2026-12-13).qlk") << "x";
    std::ofstream(dir / "sample (copy).qlk") << "x";
    const RunResult result = Run({"conflicts", file}, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, dir / "sample (conflicted copy 2026-12-13).qlk" + "\n" + other + "\n");
}

}  // namespace
}  // namespace quillock::cli::testing_support
