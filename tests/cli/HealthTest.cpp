// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "tests/support/BreachedListFile.h"
#include "tests/support/HealthItems.h"

namespace quillock::cli::testing_support {
namespace {

// Every line, the last included, gets a trailing "\n", which is how the command prints its lines;
// an empty vector gives "".
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A file of the given tree, master password "pw".
std::string WriteFile(const TempDir& dir, const std::string& name, const RecordTree& tree) {
    const std::string path = dir / name;
    // The two empty strings are the other NewFile settings; every run below answers the master
    // password prompt with "pw\n" to match.
    WritePasswordFile(path, tree, FileSettings::NewFile("pw", "", ""));
    return path;
}

// Status 3 is what the report command returns when it has findings to list, with or without a
// breached list.
TEST(CliHealthTest, ReportListsEveryFindingAndExitsWith3) {
    const TempDir dir;
    RecordTree tree;
    quillock::testing_support::BuildHealthTree(tree);
    const std::string file = WriteFile(dir, "health.qlk", tree);

    RunResult r = RunCli({"report", file}, "pw\n");
    EXPECT_EQ(r.status, 3) << r.err;
    // Output must equal the expected lines exactly, in the same order, with nothing on stderr.
    EXPECT_EQ(r.out, Joined(quillock::testing_support::ExpectedHealthLines()));
    EXPECT_EQ(r.err, "");

    // With a list of breached passwords: the listed ones get a line with their count.
    quillock::testing_support::WriteBreachedList(
        dir / "pwned.txt", {quillock::testing_support::BreachedLine("dragon1", 42),
                            quillock::testing_support::BreachedLine("unrelated", 3)});
    // "dragon1" is in the list with count 42 and "unrelated" matches no item, so exactly one extra
    // line appears.
    r = RunCli({"report", file, "--breached", dir / "pwned.txt"}, "pw\n");
    EXPECT_EQ(r.status, 3) << r.err;
    std::vector<std::string> expected = quillock::testing_support::ExpectedHealthLines();
    // The breached line goes in at index 1, right after the first finding line; its third
    // tab-separated field is the count from the list.
    expected.insert(expected.begin() + 1, "breached\t/Web/Weak\t42");
    EXPECT_EQ(r.out, Joined(expected));
    // No password appears anywhere in the output.
    for (const char* password : {"dragon1", "Xk4!pQ9z", "Mallory.Admin", "q7$Lm9"})
        EXPECT_EQ(r.out.find(password), std::string::npos) << password;
}

// A tree with a single item holding a long mixed password has no findings, so the output is empty
// and the status is 0.
TEST(CliHealthTest, ReportOfAHealthyFileIsEmptyAndExitsWith0) {
    const TempDir dir;
    RecordTree tree;
    TreeNode* top = InsertNode(tree, nullptr, Root("root"));
    InsertNode(tree, top, Item("Site", "bob", "q7$Lm9!vZ2#rT8pK"));
    const std::string file = WriteFile(dir, "fine.qlk", tree);
    const RunResult r = RunCli({"report", file}, "pw\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // A list that cannot be used fails before the password is asked for.
    const RunResult missing = RunCli({"report", file, "--breached", dir / "none.txt"}, "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
    // A file of words instead of hash lines must be refused as well, with status 1 and its own
    // message.
    std::ofstream(dir / "words.txt") << "not a hash list\n";
    const RunResult wrong = RunCli({"report", file, "--breached", dir / "words.txt"}, "");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("not a list of breached password hashes"), std::string::npos)
        << wrong.err;
}

// An item per setting, its address in the category's TOTP field or in its notes.
struct TotpCase {
    const char* title;
    const char* secret;
    const char* algorithm;  // as oathtool names it
    // Length of the printed code: 6, 8 or 7 in the cases below.
    int digits;
    // Length of one time step in seconds: 30 or 60 below.
    int period;
};
// The same secret, algorithm, digits and period go into both the stored URI and the oathtool
// command line, so both sides must compute the same code.
const TotpCase kTotpCases[] = {
    {"sha1", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", "sha1", 6, 30},
    {"sha256", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA", "sha256", 8, 30},
    {"sha512", "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP", "sha512", 7, 60},
};

// The tree has a root, a "Codes" category with the custom fields "PIN" and "TOTP" holding one item
// per case, a "notes" item with a URI in its notes, and a "plain" item with no code at all.
std::string TotpFile(const TempDir& dir) {
    RecordTree tree;
    TreeNode* top = InsertNode(tree, nullptr, Root("root"));
    TreeNode* codes = InsertNode(tree, top, Category("Codes", {"PIN", "TOTP"}));
    for (const TotpCase& c : kTotpCases) {
        PasswordNode item = Item(c.title);
        item.customFields[1] = std::string("otpauth://totp/") + c.title + "?secret=" + c.secret +
                               "&algorithm=" + c.algorithm + "&digits=" + std::to_string(c.digits) +
                               "&period=" + std::to_string(c.period);
        InsertNode(tree, codes, item);
    }
    PasswordNode inNotes = Item("notes");
    // The URI sits on the second line after "\r\n", so the lookup must search every line of the
    // notes and not just the start.
    inNotes.notes =
        "recovery codes elsewhere\r\notpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    InsertNode(tree, top, inNotes);
    InsertNode(tree, top, Item("plain"));
    return WriteFile(dir, "codes.qlk", tree);
}

TEST(CliTotpTest, PrintsTheCodeOfAnItemAtAGivenTime) {
    const TempDir dir;
    const std::string file = TotpFile(dir);
    struct Case {
        std::string path;
        std::string at;
        std::string out;
    };
    // Time 59 with a 30 s period falls in step 1 (59 / 30 = 1). The notes URI sets no digits, and
    // "005924" shows that leading zeros are kept.
    const Case cases[] = {
        {"/Codes/sha1", "59", "287082\n"},  // RFC 6238's first vector, cut to six digits
        {"/Codes/sha256", "1111111111", "67062674\n"},
        {"/notes", "1234567890", "005924\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunCli({"totp", file, c.path, "--at", c.at}, "pw\n");
        EXPECT_EQ(r.status, 0) << c.path << r.err;
        EXPECT_EQ(r.out, c.out) << c.path;
    }
    // Now: a code of six digits.
    const RunResult now = RunCli({"totp", file, "/Codes/sha1"}, "pw\n");
    EXPECT_EQ(now.status, 0);
    // Seven characters: six digits plus the newline.
    EXPECT_EQ(now.out.size(), 7u) << now.out;

    const RunResult none = RunCli({"totp", file, "/plain"}, "pw\n");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("has no one-time code"), std::string::npos) << none.err;
    // "/Codes" is a category, not an item, so it fails with status 1.
    EXPECT_EQ(RunCli({"totp", file, "/Codes"}, "pw\n").status, 1);
    // "yesterday" is not a number of seconds, so this is a usage error (64); stdin is empty, so no
    // password is needed to get there.
    EXPECT_EQ(RunCli({"totp", file, "/Codes/sha1", "--at", "yesterday"}, "").status, 64);
}

// The same codes as oathtool, the reference implementation Debian ships, where it is installed.
TEST(CliTotpTest, AgreesWithOathtool) {
    // std::system returns nonzero when "command -v" finds no oathtool.
    if (std::system("command -v oathtool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "oathtool is not installed";
    const TempDir dir;
    const std::string file = TotpFile(dir);
    for (const TotpCase& c : kTotpCases) {
        // 20000000000 is past 2^31 - 1 (2147483647) seconds, so times beyond 32 bits are covered
        // as well.
        for (const long long at : {59LL, 1111111109LL, 1700000000LL, 20000000000LL}) {
            const std::string command = std::string("oathtool --totp=") + c.algorithm +
                                        " --base32 --digits=" + std::to_string(c.digits) +
                                        " --time-step-size=" + std::to_string(c.period) +
                                        "s --now='@" + std::to_string(at) + "' " + c.secret;
            std::string expected;
            // If popen fails, expected stays empty and the comparison below fails rather than
            // skipping.
            if (FILE* pipe = ::popen(command.c_str(), "r")) {
                char buffer[64];
                while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                    expected += buffer;
                // A nonzero exit from oathtool ends the test at once.
                ASSERT_EQ(::pclose(pipe), 0) << command;
            }
            const RunResult r =
                RunCli({"totp", file, std::string("/Codes/") + c.title, "--at", std::to_string(at)},
                       "pw\n");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, expected) << command;
        }
    }
}

}  // namespace
}  // namespace quillock::cli::testing_support
