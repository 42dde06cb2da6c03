// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "store/ArchiveWriter.h"
#include "store/FieldCipher.h"

namespace quillock::cli::testing_support {
namespace {

namespace fs = std::filesystem;

// A refused command: its arguments and input, and what it must answer. The file must stay as it
// was.
struct Refusal {
    std::vector<std::string> args;  // after the command and the file
    int status;
    std::string message;  // a part of standard error, after the program's name
    std::string input = "pw\n";
};

// Runs each case against the same sample file. It checks the exit status, that standard error
// starts with the program's prefix and holds the expected part, and that standard output stays
// empty. After every case it also compares the file's bytes, so a command that is refused but
// still writes is caught at that case.
void ExpectRefusals(const std::string& command, const std::string& file,
                    const std::vector<Refusal>& cases) {
    // The snapshot is taken once, before any case runs. Every case is compared against the
    // original bytes, so a case that changed the file fails itself and every case after it.
    const std::string before = ReadWholeFile(file);
    for (const Refusal& c : cases) {
        std::vector<std::string> args{command, file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunCli(args, c.input);
        // Printing the case's own arguments with each failure tells apart cases that share a
        // status or message.
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.status, c.status) << label << "\n" << r.err;
        // rfind with a start position of 0 can only match at position 0, so this is a starts-with
        // test returning 0.
        EXPECT_EQ(r.err.rfind("quillock-cli: ", 0), 0u) << label << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << label << "\n" << r.err;
        EXPECT_EQ(r.out, "") << label;
        EXPECT_EQ(ReadWholeFile(file), before) << label;
    }
}

TEST(CreateCommand, WritesRootRecordAndConvertsTexts) {
    TempDir dir;
    const std::string file = dir / "new.qlk";
    // The input is the new password and then its confirmation, both typed in UTF-8. With --legacy
    // the texts are stored in Windows-1252, so ä becomes the byte \xE4 and ö becomes \xF6, as the
    // settings below expect.
    const RunResult created = RunCli({"create", file, "--legacy", "--hint-question",
                                      "Wohnort in Köln?", "--hint-answer", "Ehrenfeld"},
                                     "pässwort\npässwort\n");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "");

    const auto stored = ReadStored(file);
    // A new file holds exactly one record, the root.
    ASSERT_EQ(stored->tree.Count(), 1u);
    // The expected root is built field by field and compared as a whole, so any field the command
    // sets differently (icon 0 here) fails the test.
    PasswordNode root;
    root.title = "Add Categories and Passwords...";
    root.kind = NodeKind::Root;
    root.icon = 0;
    EXPECT_EQ(stored->tree.FirstRoot()->record(), root);
    EXPECT_EQ(stored->settings,
              FileSettings::NewFile("p\xE4sswort", "Wohnort in K\xF6ln?", "Ehrenfeld"));

    // The password typed in UTF-8 opens the file, whose bytes are Windows-1252.
    const RunResult listed = RunCli({"ls", file}, "pässwort\n");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "");
}

TEST(CreateCommand, Refusals) {
    TempDir dir;
    const std::string existing = dir / "existing.qlk";
    // This file is made first with password "a", typed twice. The case that targets it must leave
    // its bytes unchanged.
    ASSERT_EQ(RunCli({"create", existing}, "a\na\n").status, 0);
    const std::string before = ReadWholeFile(existing);

    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
    };
    const std::string fresh = dir / "fresh.qlk";
    // Each case carries its own input. The mismatch and short-input cases fail at the prompts,
    // while the last case, with no file named, is a usage error (64) and reads no input at all.
    const Case cases[] = {
        {{"create", fresh}, "one\ntwo\n", 1, "Passwords do not match."},
        {{"create", fresh}, "only one\n", 1, "standard input ended before the confirm password"},
        // A legacy file's code page lacks π (a sealed file takes it).
        {{"create", fresh, "--legacy", "--hint-question", "π?", "--hint-answer", "x"},
         "a\na\n",
         1,
         "cannot store the hint question: it holds the character \"π\" (U+03C0)"},
        {{"create", fresh, "--legacy"}, "π\nπ\n", 1, "cannot store the new password"},
        {{"create", existing}, "b\nb\n", 1, "exists already"},
        {{"create"}, "", 64, "'create' takes FILE"},
    };
    // The fresh path must not exist after any of these cases: a refused create leaves no partial
    // file behind.
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err.rfind("quillock-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(fresh)) << c.message;
    }
    EXPECT_EQ(ReadWholeFile(existing), before);
}

TEST_F(CliTest, WrongPasswordFailsEveryCommandWithStatus2) {
    const std::string before = Bytes();
    const std::vector<std::vector<std::string>> commands{
        {"ls", file},
        {"show", file, "/Email/Gmail", "--show-protected"},
        {"add", file, "/New", "--category"},
        {"edit", file, "/Email/Gmail", "--field", "title=x"},
        {"rm", file, "/Email"},
        {"import", file, "--csv", file},
        {"export", file, "--format", "json"},
        {"find", file, "gmail"},
    };
    for (const auto& args : commands) {
        // Each input differs from "pw" only in case, by a trailing space, or by being empty. All
        // of them fail, so the password is compared exactly, with only the line ending removed.
        for (const std::string input : {"wrong\n", "PW\n", "pw \n", "\n"}) {
            const RunResult r = Run(args, input);
            EXPECT_EQ(r.status, 2) << args[0] << " with " << input;
            EXPECT_EQ(r.err, "quillock-cli: " + file + ": Wrong password.\n") << args[0];
            EXPECT_EQ(r.out, "") << args[0];
        }
    }
    // Eight commands times four wrong passwords leave the file byte for byte as it was, even the
    // writing commands.
    EXPECT_EQ(Bytes(), before);

    // A line ended by CR LF, as a Windows script writes it, carries the same password; no input
    // at all is an error of its own.
    EXPECT_EQ(Run({"ls", file}, "pw\r\n").status, 0);
    // Empty input gives status 1, not the wrong-password status 2: a password that was never given
    // is told apart from a wrong one.
    const RunResult none = Run({"ls", file}, "");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "quillock-cli: standard input ended before the master password was given\n");
}

TEST_F(CliTest, ListMarksCategoriesIndentsBranchesAndNumbersSharedTitles) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Categories end in '/', and a slash or backslash inside a title is written escaped as \/ and
    // \\. Titles shared under one parent are numbered [1], [2] in tree order, so each listed line
    // can be pasted back as a path.
    const Case cases[] = {
        {{}, "Email/\nBank/\nCafé\n"},
        {{"/"}, "Email/\nBank/\nCafé\n"},
        {{"-R"}, "Email/\n  Gmail\n  Dup[1]\n  Dup[2]\nBank/\n  a\\/b\\\\c\nCafé\n"},
        {{"/Email", "--recursive"}, "Gmail\nDup[1]\nDup[2]\n"},
        {{"Bank/"}, "a\\/b\\\\c\n"},
        // An item lists as itself, as a path would pick it.
        {{"/Café"}, "Café\n"},
        {{"/Email/Dup[2]", "-R"}, "Dup[2]\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"ls", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
    }
}

TEST_F(CliTest, ListIndentsEveryLevelUpToALimitThenNumbersThem) {
    // Each add names its parent by a path made by the add before it, so the three runs must go in
    // this order.
    ASSERT_EQ(Run({"add", file, "/Bank/Deep", "--category"}).status, 0);
    ASSERT_EQ(Run({"add", file, "/Bank/Deep/Deeper", "--category"}).status, 0);
    ASSERT_EQ(Run({"add", file, "/Bank/Deep/Deeper/x", "--item"}).status, 0);
    EXPECT_EQ(Run({"ls", file, "/Bank", "-R"}).out, "a\\/b\\\\c\nDeep/\n  Deeper/\n    x\n");

    // Past 21 levels the indent stops growing, so a deep tree lists in lines of bounded width.
    RecordTree tree;
    // A chain of 24 categories, R and then c1 to c23. R is the first root, and the listing starts
    // below it with c1 at no indent.
    TreeNode* link = InsertNode(tree, nullptr, Category("R"));
    for (int level = 1; level <= 23; ++level)
        link = InsertNode(tree, link, Category("c" + std::to_string(level)));
    WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));
    const std::string out = Run({"ls", file, "-R"}).out;
    const std::string indent(40, ' ');
    // Each level indents two spaces, so c21, twenty levels below c1, sits at 2 × 20 = 40 spaces.
    // c22 and c23 keep those 40 spaces and carry their level number instead.
    EXPECT_NE(out.find("\n" + indent + "c21/\n" + indent + "<22> c22/\n" + indent + "<23> c23/\n"),
              std::string::npos)
        << out;
}

TEST_F(CliTest, ShowMasksProtectedFieldsAndNamesCustomFieldsByCategory) {
    // Without --show-protected, user name, password, hint question and hint answer print as eight
    // stars, whatever their length. The stored CR LF in the notes prints as a line break, with the
    // next line indented two spaces. Custom fields take the names the category gives them; an
    // empty name falls back to "Custom Field N".
    const RunResult masked = Run({"show", file, "/Email/Gmail"});
    EXPECT_EQ(masked.status, 0) << masked.err;
    EXPECT_EQ(masked.out,
              "Title: Gmail\n"
              "User Name: ********\n"
              "Password: ********\n"
              "Hint Question: ********\n"
              "Hint Answer: ********\n"
              "Type: Web\n"
              "Notes: first\n"
              "  second\n"
              "Icon: 11\n"
              "Kind: Item\n"
              "Account: acct-1\n"
              "Custom Field 2: c2\n"
              "PIN: 1234\n"
              "Custom Field 4: \n");

    // The same fields in clear text appear only with --show-protected.
    const RunResult shown = Run({"show", file, "/Email/Gmail", "--show-protected"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("User Name: bob\nPassword: s3cret\nHint Question: Pet?\n"
                             "Hint Answer: Rex\n"),
              std::string::npos)
        << shown.out;

    // On a category the four custom fields print as the names it gives its items, labelled "Custom
    // Field N Name".
    EXPECT_EQ(Run({"show", file, "Email"}).out,
              "Title: Email\nUser Name: \nPassword: \nHint Question: \nHint Answer: \nType: \n"
              "Notes: \nIcon: 34\nKind: Category\n"
              "Custom Field 1 Name: Account\nCustom Field 2 Name: \n"
              "Custom Field 3 Name: PIN\nCustom Field 4 Name: \n");
    // Texts come out as UTF-8, and an empty protected field shows as empty.
    EXPECT_NE(Run({"show", file, "/Café", "--show-protected"}).out.find("User Name: café user\n"),
              std::string::npos);
    EXPECT_NE(Run({"show", file, "/Bank/a\\/b\\\\c"}).out.find("Title: a/b\\c\nUser Name: \n"),
              std::string::npos);
}

TEST_F(CliTest, PathsThatNameNoSingleRecordAreErrors) {
    // Paths that name nothing answer status 1 and list what the parent holds. Malformed paths
    // answer the usage status 64: an index of 0, or a backslash that is not followed by '/' or
    // '\'.
    ExpectRefusals(
        "show", file,
        {
            {{"/Nope"}, 1, "no node 'Nope' below '/'; it holds: Email/, Bank/, Café\n"},
            {{"/Email/Dup"},
             1,
             "'/Email/Dup' matches 2 nodes; pick one as '/Email/Dup[1]' to '/Email/Dup[2]'\n"},
            {{"/Email/Dup[3]"}, 1, "no node 'Dup[3]' below '/Email'; it holds 2 titled 'Dup'\n"},
            {{"/Email/Gmail[2]"}, 1, "no node 'Gmail[2]' below '/Email'; it holds 1 titled"},
            {{"/Email/Dup[0]"}, 64, "'[N]' counts the records of one title from 1"},
            {{"/Email/Gmail/x"}, 1, "no node 'x' below '/Email/Gmail'; it holds nothing\n"},
            {{"/Bank/a/b\\\\c"}, 1, "no node 'a' below '/Bank'; it holds: a\\/b\\\\c\n"},
            {{"/Bank/a\\b"}, 64, "in the path '/Bank/a\\b'"},
            {{"/Bank\\"}, 64, "in the path '/Bank\\'"},
            {{"/π"}, 1, "no node 'π' below '/'"},
        });
}

TEST_F(CliTest, AddPutsNewRecordsLastBelowTheirCategory) {
    // --password-prompt reads the item's password as the second input line, after the master
    // password. Typed in UTF-8, it is stored in the code page as \xE4.
    const RunResult item = Run({"add", file, "/Email/Neu", "--item", "--user", "jürgen", "--type",
                                "Mail", "--notes", "one\ntwo", "--password-prompt"},
                               "pw\nitem pässword\n");
    ASSERT_EQ(item.status, 0) << item.err;
    ASSERT_EQ(Run({"add", file, "Bank/Sub\\/Dir", "--category", "--notes", "n"}).status, 0);
    ASSERT_EQ(Run({"add", file, "/Top", "--item"}).status, 0);

    const auto stored = ReadStored(file);
    const TreeNode* root = stored->tree.FirstRoot();
    // 11 is the sample's 8 records plus the three added here.
    EXPECT_EQ(stored->tree.Count(), 11u);

    PasswordNode expectedItem = Item("Neu", "j\xFCrgen", "item p\xE4ssword");
    expectedItem.type = "Mail";
    // A line break typed as LF is stored as CR LF, the form the sample's notes already use.
    expectedItem.notes = "one\r\ntwo";
    const TreeNode* email = ChildTitled(root, "Email");
    EXPECT_EQ(email->child(email->childCount() - 1)->record(), expectedItem);

    PasswordNode expectedCategory = Category("Sub/Dir");
    expectedCategory.notes = "n";
    const TreeNode* bank = ChildTitled(root, "Bank");
    // Bank held one record, so the new category landing at index 1 shows that new records go last.
    // The escaped \/ in the path became a '/' in the title.
    EXPECT_EQ(bank->child(1)->record(), expectedCategory);
    EXPECT_EQ(root->child(root->childCount() - 1)->record(), Item("Top"));
}

TEST_F(CliTest, AddRefusals) {
    // Path and store problems answer 1, while option problems answer 64. Since the file is checked
    // after each case, none of them writes.
    ExpectRefusals(
        "add", file,
        {
            {{"/Email/Gmail/x", "--item"}, 1, "'/Email/Gmail' is an item"},
            {{"/Email/Gmail", "--item"}, 1, "'/Email' already holds 'Gmail'"},
            {{"/Nope/x", "--item"}, 1, "no node 'Nope' below '/'"},
            {{"/Email/π", "--item"}, 1, "cannot store the title"},
            {{"/x", "--item", "--category"}, 64, "give either --category or --item"},
            {{"/x"}, 64, "give either --category or --item"},
            {{"/", "--category"}, 64, "the path must end in the title"},
            {{"/x", "--category", "--user", "u"}, 64, "are for items; categories have neither"},
            {{"/x", "--item", "--colour", "red"}, 64, "unknown option '--colour'"},
        });
}

TEST_F(CliTest, EditSetsEveryNamedField) {
    // A value splits from its name at the first '=' only, so "password=p=w" stores "p=w".
    // "hintQuestion=" empties that field, and --field may repeat, once per field.
    const RunResult r =
        Run({"edit",          file,      "/Email/Gmail", "--field", "title=Google",  "--field",
             "userName=über", "--field", "password=p=w", "--field", "hintQuestion=", "--field",
             "hintAnswer=a",  "--field", "type=T",       "--field", "notes=x\ny",    "--field",
             "icon=81",       "--field", "custom4=four", "--field", "custom1=one"});
    ASSERT_EQ(r.status, 0) << r.err;

    PasswordNode expected = Item("Google",
                                 "\xFC"
                                 "ber",
                                 "p=w");
    expected.hintAnswer = "a";
    expected.type = "T";
    expected.notes = "x\r\ny";
    expected.icon = 81;
    // Only custom1 and custom4 were named. Fields 2 and 3 keep the values from the fixture.
    expected.customFields = {"one", "c2", "1234", "four"};
    const auto stored = ReadStored(file);
    EXPECT_EQ(ChildTitled(stored->tree.FirstRoot(), "Email")->child(0)->record(), expected);

    // On a category the custom fields are the names its items show.
    ASSERT_EQ(Run({"edit", file, "/Email", "--field", "custom2=Login"}).status, 0);
    // Renaming the category's second custom field changes the label its items show for that field,
    // not their values.
    EXPECT_NE(Run({"show", file, "/Email/Google"}).out.find("Login: c2\n"), std::string::npos);
}

TEST_F(CliTest, EditRefusals) {
    ExpectRefusals(
        "edit", file,
        {
            {{"/Email/Gmail", "--field", "icon=82"}, 64, "the icon must be"},
            {{"/Email/Gmail", "--field", "icon=-1"}, 64, "the icon must be"},
            {{"/Email/Gmail", "--field", "icon=1x"}, 64, "the icon must be"},
            {{"/Email/Gmail", "--field", "icon="}, 64, "the icon must be"},
            {{"/Email/Gmail", "--field", "custom5=x"}, 64, "unknown field 'custom5'"},
            {{"/Email/Gmail", "--field", "kind=1"}, 64, "unknown field 'kind'"},
            {{"/Email/Gmail", "--field", "title"}, 64, "--field takes NAME=VALUE"},
            {{"/Email/Gmail"}, 64, "give at least one --field"},
            {{"/Email/Gmail", "--field", "notes=π"}, 1, "cannot store the notes"},
            {{"/Email/Gmail", "--field", "title=Dup"}, 1, "'/Email' already holds 'Dup'"},
            {{"/Email", "--field", "title=Bank"}, 1, "'/' already holds 'Bank'"},
        });
}

TEST_F(CliTest, RemoveTakesTheWholeBranchButNeverTheRoot) {
    // Removing /Email takes its three items with it.
    const RunResult r = Run({"rm", file, "/Email"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 4 is root, Bank, a/b\c and Café: the sample's 8 records minus Email and its three items.
    EXPECT_EQ(ReadStored(file)->tree.Count(), 4u);
    EXPECT_EQ(Run({"ls", file, "-R"}).out, "Bank/\n  a\\/b\\\\c\nCafé\n");

    // An empty path names the root, as "/" does. The last case shows that /Email is gone after the
    // first removal.
    ExpectRefusals("rm", file,
                   {
                       {{"/"}, 1, "the root record cannot be removed"},
                       {{""}, 1, "the root record cannot be removed"},
                       {{"/Email"}, 1, "no node 'Email' below '/'"},
                   });
}

TEST_F(CliTest, MoveTakesTheBranchWithEveryFieldAndRefusesWhatADragRefuses) {
    const std::string gmailBefore = Run({"show", file, "/Email/Gmail", "--show-protected"}).out;
    const RunResult r = Run({"mv", file, "/Email", "/Bank"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The moved category goes last below its new parent, and its children keep their order.
    EXPECT_EQ(Run({"ls", file, "-R"}).out,
              "Bank/\n  a\\/b\\\\c\n  Email/\n    Gmail\n    Dup[1]\n    Dup[2]\nCafé\n");
    EXPECT_EQ(Run({"show", file, "/Bank/Email/Gmail", "--show-protected"}).out, gmailBefore);
    // A move keeps the count at 8; nothing is copied or dropped.
    EXPECT_EQ(ReadStored(file)->tree.Count(), 8u);
    // Onto its own parent: nothing changes, as a drop there changes nothing.
    const std::string bytes = Bytes();
    // Moving onto the current parent leaves the file's bytes untouched, not merely its records.
    EXPECT_EQ(Run({"mv", file, "/Bank/Email", "/Bank"}).status, 0);
    EXPECT_EQ(Bytes(), bytes);

    ExpectRefusals("mv", file,
                   {
                       {{"/", "/Bank"}, 1, "the root record cannot be moved"},
                       {{"/Bank", "/Bank/Email"}, 1, "into its own branch"},
                       {{"/Café", "/Bank/Email/Gmail"}, 1, "an item can only move into a category"},
                       {{"/Bank/Email", "/Café"}, 1, "a category can only move into"},
                       {{"/Nowhere", "/Bank"}, 1, "no node 'Nowhere' below '/'"},
                   });
}

TEST_F(CliTest, ImportSeparatedTextReportsSkippedLines) {
    struct Case {
        std::string option;
        std::string separator;
    };
    // SetUp runs again so the second separator imports into a fresh copy, not one that already
    // holds the first run's records.
    for (const Case& c : {Case{"--csv", ","}, Case{"--tsv", "\t"}}) {
        SetUp();  // a fresh sample file for each separator
        const std::string source = dir / "source.txt";
        const std::string s = c.separator;
        WriteFileAtomically(source, "Shop" + s + "me" + s + "pw" + s + "q" + s + "a" + s + "notes" +
                                        s +
                                        "more\r\n"
                                        "\r\n"
                                        "Ωmega" +
                                        s +
                                        "x\r\n"
                                        "Café\n");
        const RunResult r = Run({"import", file, c.option, source, "--into", "/Bank"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Imported 2 record(s) from '" + source + "' into '/Bank'.\n" +
                             "Skipped line 3: it holds characters that the file's code page "
                             "(WINDOWS-1252) cannot store\n");

        const auto stored = ReadStored(file);
        const TreeNode* bank = ChildTitled(stored->tree.FirstRoot(), "Bank");
        // 3 is the existing a/b\c plus the two imported records, which follow it in file order.
        ASSERT_EQ(bank->childCount(), 3u);
        PasswordNode shop = Item("Shop", "me", "pw");
        shop.hintQuestion = "q";
        shop.hintAnswer = "a";
        shop.notes = "notes" + s + "more";
        EXPECT_EQ(bank->child(1)->record(), shop) << c.option;
        EXPECT_EQ(bank->child(2)->record(), Item("Caf\xE9")) << c.option;
    }

    ExpectRefusals("import", file,
                   {
                       {{"--csv", file, "--into", "/Café"}, 1, "'/Café' is an item"},
                       {{"--csv", file, "--tsv", file}, 64, "give one source"},
                       {{"--into", "/Bank"}, 64, "give one source"},
                       {{"--csv", dir / "missing.csv"}, 1, "cannot open"},
                   });
}

TEST_F(CliTest, ImportPasswordFileAsksForItsPasswordSecond) {
    const std::string source = dir / "source.qlk";
    {
        RecordTree tree;
        PasswordNode root;
        root.title = "Other root";
        root.kind = NodeKind::Root;
        TreeNode* r = InsertNode(tree, nullptr, root);
        InsertNode(tree, r, Item("Imported", "u", "p"));
        WritePasswordFile(source, tree, FileSettings::NewFile("source pw", "", ""));
    }

    ExpectRefusals("import", file,
                   {
                       {{"--qlk", source}, 2, source + ": Wrong password.", "pw\nbad\n"},
                       {{"--qlk", source}, 2, "Wrong password.", "source pw\npw\n"},
                       {{"--qlk", source}, 1, "before the master password of", "pw\n"},
                   });

    const RunResult r =
        Run({"import", file, "--qlk", source, "--into", "/Email"}, "pw\nsource pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Two records are counted: the source's root and its item. The root arrives as a category, as
    // the listing below shows.
    EXPECT_EQ(r.out, "Imported 2 record(s) from '" + source + "' into '/Email'.\n");
    EXPECT_EQ(Run({"ls", file, "/Email", "-R"}).out,
              "Gmail\nDup[1]\nDup[2]\nOther root/\n  Imported\n");
}

// A file whose second record names a parent group that no record has, as damage leaves it.
std::string FileWithMisplacedRecord() {
    const FileSettings settings = FileSettings::NewFile("pw", "", "");
    // The file is built field by field: the record count, the encrypted signature, the version,
    // seven encrypted texts, three colours, and then the records. The store then reads a parent
    // link that no record satisfies.
    ArchiveWriter out;
    // 2 matches the two records written below.
    out.WriteWord(2);
    out.WriteString(EncryptField(settings.signature));
    out.WriteWord(settings.version);
    for (const std::string* text :
         {&settings.masterPassword, &settings.hintQuestion, &settings.hintAnswer,
          &settings.customFieldNames[0], &settings.customFieldNames[1],
          &settings.customFieldNames[2], &settings.customFieldNames[3]})
        out.WriteString(EncryptField(*text));
    for (const ColorRef colour :
         {settings.rootColour, settings.categoryColour, settings.itemColour})
        out.WriteWord(colour);
    // Each record is written as its group number, its parent's group number, an encrypted title,
    // six empty encrypted texts, an int 0, its kind, and four empty encrypted custom fields.
    const auto record = [&](int group, int parentGroup, const std::string& title, NodeKind kind) {
        out.WriteInt(group);
        out.WriteInt(parentGroup);
        out.WriteString(EncryptField(title));
        for (int i = 0; i < 6; ++i)
            out.WriteString(EncryptField(""));
        out.WriteInt(0);
        out.WriteInt(static_cast<std::int32_t>(kind));
        for (int i = 0; i < 4; ++i)
            out.WriteString(EncryptField(""));
    };
    record(0, -1, "Root", NodeKind::Root);
    // Group 7 belongs to no record, so this item has no parent in the tree.
    record(1, 7, "Stray", NodeKind::Item);
    return out.bytes();
}

TEST(DamagedFile, RecordsOutsideTheRootAreReportedAndKept) {
    TempDir dir;
    const std::string file = dir / "damaged.qlk";
    WriteFileAtomically(file, FileWithMisplacedRecord());

    const RunResult listed = RunCli({"ls", file}, "pw\n");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "");
    // The damage is reported as a warning on standard error, while the command still succeeds with
    // status 0.
    EXPECT_EQ(listed.err.rfind("quillock-cli: warning: 1 record(s) of '" + file + "'", 0), 0u)
        << listed.err;

    // A change writes the stray record back beside the root rather than dropping it.
    ASSERT_EQ(RunCli({"add", file, "/New", "--item"}, "pw\n").status, 0);
    const auto stored = ReadStored(file);
    // The stray record is written as a second top-level node beside the root, not dropped and not
    // moved under it.
    ASSERT_EQ(stored->tree.Top()->childCount(), 2u);
    EXPECT_EQ(stored->tree.Top()->child(1)->record().title, "Stray");
    EXPECT_EQ(stored->tree.FirstRoot()->child(0)->record().title, "New");
}

// `show --field` prints one value exactly, for scripts: no label, no mask, no line break; notes
// with the line breaks `edit` takes; custom fields also by the names their category gives them.
TEST_F(CliTest, ShowFieldPrintsOneValueAndNothingElse) {
    struct Case {
        std::string path;
        std::string field;
        std::string value;
    };
    const Case cases[] = {
        {"/Email/Gmail", "password", "s3cret"},
        {"/Email/Gmail", "userName", "bob"},
        {"/Email/Gmail", "hintAnswer", "Rex"},
        {"/Email/Gmail", "notes", "first\nsecond"},
        {"/Email/Gmail", "icon", std::to_string(kItemIcon)},
        {"/Email/Gmail", "custom3", "1234"},
        {"/Email/Gmail", "PIN", "1234"},  // the category's name for custom field 3
        {"/Email/Gmail", "Account", "acct-1"},
        {"/Email/Gmail", "custom4", ""},
        {"/Caf\u00e9", "userName", "caf\u00e9 user"},  // from the code page to UTF-8
        {"/Email", "custom1", "Account"},              // a category's names of its items' fields
    };
    for (const Case& c : cases) {
        // The comparison is exact: the output must be the value with no label and no trailing
        // newline.
        const RunResult r = Run({"show", file, c.path, "--field", c.field});
        EXPECT_EQ(r.status, 0) << c.field << r.err;
        EXPECT_EQ(r.out, c.value) << c.field;
        EXPECT_EQ(r.err, "") << c.field;
    }
    // Category names for custom fields match case-sensitively, so "Pin" is unknown. On a category
    // itself only the custom1 to custom4 forms apply, so its own name "PIN" is refused there.
    ExpectRefusals("show", file,
                   {{{"/Email/Gmail", "--field", "Pin"}, 64, "unknown field 'Pin'"},
                    {{"/Email", "--field", "PIN"}, 64, "unknown field 'PIN'"}});
}

// `add --generate` gives the item a password the generator makes, with its options; they go only
// with --generate, and only for items.
TEST_F(CliTest, AddGeneratesAPassword) {
    const TempDir config("quillock-cli-add");
    // This run reads its settings from a fresh directory of its own rather than the shared empty
    // one.
    const RunResult added =
        RunCli({"add", file, "/Email/New", "--item", "--generate", "--length", "24", "--digits"},
               "pw\n", config.path().string());
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "");
    const auto stored = ReadStored(file);
    const std::string& password =
        ChildTitled(ChildTitled(stored->tree.FirstRoot(), "Email"), "New")->record().password;
    EXPECT_EQ(password.size(), 24u);
    // --digits with length 24 yields 24 characters, all of them digits.
    EXPECT_EQ(password.find_first_not_of("0123456789"), std::string::npos) << password;

    ExpectRefusals(
        "add", file,
        {{{"/X", "--item", "--length", "12"}, 64, "go with --generate"},
         {{"/X", "--category", "--generate"}, 64, "categories have neither"},
         {{"/X", "--item", "--generate", "--password-prompt"},
          64,
          "give either --password-prompt or --generate"},
         {{"/X", "--item", "--generate", "--length", "2"}, 64, "the length must be at least 3"}});
}

TEST(CommandLine, VersionAndHintWithoutAnswer) {
    const RunResult version = RunCli({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("quillock-cli ") && version.out.ends_with("\n") &&
                version.out.find_first_of("0123456789") != std::string::npos)
        << version.out;

    // A hint question without its answer offers a recovery that cannot work.
    TempDir dir;
    const std::string path = dir / "new.qlk";
    // Leaving out --hint-answer with a hint question is a usage error (64). The program refuses it
    // before prompting, and no file is made.
    const RunResult given = RunCli({"create", path, "--hint-question", "Pet?"}, "a\na\n");
    EXPECT_EQ(given.status, 64);
    EXPECT_NE(given.err.find("a hint question needs its answer"), std::string::npos) << given.err;
    // The input gives password, confirmation and then an empty answer line. This is refused with
    // status 1, and the path must still not exist after both runs.
    const RunResult prompted =
        RunCli({"create", path, "--hint-question", "Pet?", "--hint-answer-prompt"}, "a\na\n\n");
    EXPECT_EQ(prompted.status, 1);
    EXPECT_EQ(prompted.err, "quillock-cli: The hint question needs an answer.\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST(CommandLine, HelpAndUsageErrors) {
    for (const char* command :
         {"create", "ls", "show", "add", "edit", "rm", "import", "export", "generate"}) {
        // Each command's --help exits 0 without a file or input, and starts with its own usage
        // line.
        const RunResult help = RunCli({command, "--help"}, "");
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: quillock-cli ") + command, 0), 0u) << help.out;
    }
    EXPECT_EQ(RunCli({"--help"}, "").status, 0);

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Every case is a usage error with status 64 and nothing on standard output. The message names
    // the command's own --help where a command was recognised. Export and import list the formats
    // each takes, and xlsx is an export format only.
    const Case cases[] = {
        {{}, "quillock-cli: no command given; see 'quillock-cli --help'\n"},
        {{"list"}, "quillock-cli: unknown command 'list'; see 'quillock-cli --help'\n"},
        {{"ls"}, "quillock-cli: 'ls' takes FILE [PATH]; see 'quillock-cli ls --help'\n"},
        {{"ls", "f", "/", "x"},
         "quillock-cli: unexpected argument 'x'; see 'quillock-cli ls --help'\n"},
        {{"ls", "f", "-x"},
         "quillock-cli: unknown option '-x' for 'ls'; see 'quillock-cli ls --help'\n"},
        {{"ls", "f", "-R=1"},
         "quillock-cli: unknown option '-R=1' for 'ls'; see 'quillock-cli ls --help'\n"},
        {{"show", "f", "/", "--show-protected=yes"},
         "quillock-cli: option '--show-protected' takes no value; see 'quillock-cli show "
         "--help'\n"},
        {{"add", "f", "/x", "--item", "--user"},
         "quillock-cli: option '--user' needs a value; see 'quillock-cli add --help'\n"},
        {{"add", "f", "/x", "--item", "--user=a", "--user", "b"},
         "quillock-cli: option '--user' given more than once; see 'quillock-cli add --help'\n"},
        {{"export", "f"},
         "quillock-cli: give --format with one of: keepass-xml, csv, json, xlsx\n"},
        {{"export", "f", "--format", "xml"},
         "quillock-cli: give --format with one of: keepass-xml, csv, json, xlsx\n"},
        {{"export", "f", "--format", "chrome-csv"},
         "quillock-cli: give --format with one of: keepass-xml, csv, json, xlsx\n"},
        {{"import", "f", "--from", "x", "--format", "xlsx"},
         "quillock-cli: unknown format 'xlsx'; import takes quillock, keepass-xml, "
         "keepassxc-csv, bitwarden-json, bitwarden-csv, chrome-csv, 1password-csv, csv, comma, "
         "tab\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli(c.args, "");
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliTest, OptionsAfterDoubleDashArePaths) {
    // After "--" every argument is positional, so "/-R" is a title rather than an option.
    ASSERT_EQ(Run({"add", file, "--item", "--", "/-R"}).status, 0);
    EXPECT_EQ(Run({"ls", file, "-R", "--", "/-R"}).status, 0);
    EXPECT_NE(Run({"show", file, "--", "-R"}).out.find("Title: -R\n"), std::string::npos);
    // Before the path, "--user=x" is still read as an option, and show knows no such option.
    EXPECT_NE(Run({"show", file, "--user=x", "/Café"}).err.find("unknown option '--user'"),
              std::string::npos);
}

}  // namespace
}  // namespace quillock::cli::testing_support
