// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "tests/support/Records.h"

namespace quillock::cli::testing_support {

// A password file with the contents of one record tree, read back with the store itself.
struct StoredFile {
    RecordTree tree;
    FileSettings settings;
};

inline std::unique_ptr<StoredFile> ReadStored(const std::string& path) {
    auto stored = std::make_unique<StoredFile>();
    ReadPasswordFile(path, stored->tree, stored->settings, nullptr);
    return stored;
}

using ::quillock::testing_support::Category;
using ::quillock::testing_support::Item;
using ::quillock::testing_support::Root;

inline const TreeNode* ChildTitled(const TreeNode* parent, const std::string& title) {
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->record().title == title)
            return parent->child(i);
    return nullptr;
}

// Each test works on its own copy of this file, master password "pw" (texts in Windows-1252):
//   Add Categories and Passwords...      root
//     Email/   custom field names Account, "", PIN, ""
//       Gmail  every field set
//       Dup
//       Dup
//     Bank/
//       a/b\c
//     Café
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RecordTree tree;
        TreeNode* r = InsertNode(tree, nullptr, Root("Add Categories and Passwords..."));
        TreeNode* email = InsertNode(tree, r, Category("Email", {"Account", "", "PIN", ""}));
        PasswordNode gmail = Item("Gmail", "bob", "s3cret");
        gmail.hintQuestion = "Pet?";
        gmail.hintAnswer = "Rex";
        gmail.type = "Web";
        gmail.notes = "first\r\nsecond";
        gmail.customFields = {"acct-1", "c2", "1234", ""};
        InsertNode(tree, email, gmail);
        InsertNode(tree, email, Item("Dup"));
        InsertNode(tree, email, Item("Dup"));
        TreeNode* bank = InsertNode(tree, r, Category("Bank"));
        InsertNode(tree, bank, Item("a/b\\c"));
        InsertNode(tree, r, Item("Caf\xE9", "caf\xE9 user"));
        WritePasswordFile(file, tree,
                          FileSettings::NewFile("pw", "Pet?", "Rex, the lilac dachshund of 1997"));
    }

    // Runs the program; the master password is the first input line unless `input` says else.
    RunResult Run(const std::vector<std::string>& args, const std::string& input = "pw\n") {
        return RunCli(args, input);
    }
    std::string Bytes() const { return ReadWholeFile(file); }

    TempDir dir;
    const std::string file = dir / "sample.qlk";
};

}  // namespace quillock::cli::testing_support
