// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "store/AtomicFile.h"
#include "store/PasswordGenerator.h"
#include "store/SettingsFile.h"

namespace quillock::cli::testing_support {
namespace {

namespace fs = std::filesystem;

// Splits on '\n'; a final newline adds no empty line, so the count equals the passwords printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when text holds at least one of the given characters.
bool HasAny(const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) != std::string::npos;
}

TEST(GenerateCommand, MakesPasswordsOfTheGroupsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::size_t count;
        std::size_t length;
        std::string groups;  // l lower, u upper, d digits, x special, s space
        std::string contains;
    };
    // In the third and fourth cases the expected text differs from the --contains argument: "  a b
    // " is looked for as "ab", " a b " as "a b".
    const Case cases[] = {
        {{}, 1, 8, "lud", ""},  // the dialog's choice
        {{"--count", "20", "--length", "30", "--special", "--space"}, 20, 30, "xs", ""},
        {{"--count=20", "--lower", "--contains", "  a b  "}, 20, 8, "l", "ab"},
        {{"--count", "20", "--digits", "--special", "--contains", " a b "}, 20, 8, "dx", "a b"},
        {{"--length", "256", "--lower", "--upper", "--digits", "--special", "--space"},
         1,
         256,
         "ludxs",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each run keeps its choice; a settings directory of its own starts from the defaults.
        const TempDir config("quillock-cli-generate");
        // The third argument points the run at that settings directory.
        const RunResult r = RunCli(args, "", config.path().string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Lines(r.out);
        EXPECT_EQ(lines.size(), c.count);
        // Taken by value, since the contained text is erased from it before the groups are
        // checked.
        for (std::string password : lines) {
            EXPECT_EQ(password.size(), c.length) << password;
            if (!c.contains.empty()) {
                const std::size_t at = password.find(c.contains);
                ASSERT_NE(at, std::string::npos) << password;
                // Removing the contained text keeps its characters from counting toward a group,
                // so "ab" under --lower decides nothing and the blank in "a b" does not count as
                // the space group.
                password.erase(at, c.contains.size());
            }
            const std::pair<std::string_view, char> groups[] = {
                {PasswordGenerator::kLowerCase, 'l'},
                {PasswordGenerator::kUpperCase, 'u'},
                {PasswordGenerator::kDigits, 'd'},
                {PasswordGenerator::kSpecial, 'x'},
                {PasswordGenerator::kSpace, 's'}};
            for (const auto& [characters, letter] : groups) {
                // Each group must appear exactly when named: present if named, absent otherwise;
                // at length 8 each of the three default groups must show up.
                EXPECT_EQ(HasAny(password, characters), c.groups.find(letter) != std::string::npos)
                    << letter << " in '" << password << "'";
            }
        }
    }
}

TEST(GenerateCommand, StrengthFollowsEachPassword) {
    const TempDir config("quillock-cli-generate");
    // With --strength each line is the password, a tab, a score with one decimal, a tab and a
    // rating word.
    const RunResult r = RunCli({"generate", "--count", "5", "--length", "40", "--strength"}, "",
                               config.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    // Only letters and digits, because a fresh settings directory starts from the default lower,
    // upper and digit groups.
    const std::regex line(
        "[a-zA-Z0-9]{40}\t[0-9]+\\.[0-9]\t(very weak|weak|fair|strong|very strong)");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& l : lines)
        EXPECT_TRUE(std::regex_match(l, line)) << l;
}

// The messages speak of the options, as the help does: the length is at most 256 and at least
// one per group named plus the contained text.
TEST(GenerateCommand, RefusesWhatCannotBeBuilt) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The minimum length is one per group named plus the contained text: the defaults name three
    // groups, so 0 is refused with 3; --lower with " a b " needs 1 + 3 = 4, the text counting as
    // "a b" once its outer blanks go.
    const Case cases[] = {
        {{"--length", "0"},
         "quillock-cli: the length must be at least 3 here (one character of each group, plus "
         "the text of --contains), not 0\n"},
        {{"--length", "3", "--lower", "--contains", " a b "},
         "quillock-cli: the length must be at least 4 here (one character of each group, plus "
         "the text of --contains), not 3\n"},
        {{"--length", "257"}, "quillock-cli: --length takes a whole number up to 256, not '257'\n"},
        {{"--length=-1"}, "quillock-cli: --length takes a whole number up to 256, not '-1'\n"},
        {{"--length", "eight"},
         "quillock-cli: --length takes a whole number up to 256, not 'eight'\n"},
        {{"--count", "0"}, "quillock-cli: the count must be a whole number from 1 to 100000\n"},
        {{"safe.qlk"},
         "quillock-cli: unexpected argument 'safe.qlk'; see 'quillock-cli generate --help'\n"},
    };
    // One settings directory for all cases, so the check after the loop sees whether any refusal
    // wrote to it.
    const TempDir config("quillock-cli-generate");
    for (const Case& c : cases) {
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunCli(args, "", config.path().string());
        // 64 is the usage status for every case.
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A refusal keeps nothing.
    EXPECT_FALSE(fs::exists(config.path() / "Brinvale" / "Quillock.conf"));

    const RunResult help = RunCli({"generate", "--help"}, "");
    // The help states the same length rule as the messages above.
    EXPECT_NE(help.out.find("at most 256, and at least the number of groups named plus the"),
              std::string::npos)
        << help.out;
}

// The last choice of groups and length is kept in the settings the window shares, beside what
// they hold already; the contained text, part of a password, is not kept.
TEST(GenerateCommand, StartsFromTheLastChoice) {
    // A hand-written settings file comes first, to check that a run keeps what it already holds.
    const TempDir config("quillock-cli-generate");
    const fs::path settings = config.path() / "Brinvale" / "Quillock.conf";
    fs::create_directories(settings.parent_path());
    // Holds a comment line, another section and a Generator length, but no group keys.
    std::ofstream(settings) << "; kept by hand\n[Store]\nCodePage=1252\n\n[Generator]\nLength=20\n";

    // Names digits and special and gives contained text, but no length.
    RunResult r = RunCli({"generate", "--digits", "--special", "--contains", "kept?"}, "",
                         config.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    // No --length, so the 20 from the file is used.
    EXPECT_EQ(Lines(r.out).at(0).size(), 20u);  // the length kept before

    // Neither groups nor text are given: the run must use the digits and special kept by the first
    // run, without the "kept?" text.
    r = RunCli({"generate", "--count", "50"}, "", config.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& password : Lines(r.out)) {
        EXPECT_EQ(password.size(), 20u);
        EXPECT_EQ(password.find_first_not_of(std::string(PasswordGenerator::kDigits) +
                                             std::string(PasswordGenerator::kSpecial)),
                  std::string::npos)
            << password;
        EXPECT_EQ(password.find("kept?"), std::string::npos) << password;
    }
    const std::string kept = ReadWholeFile(settings.string());
    // The file is kept line for line and the group keys are appended under Generator as 0 or 1;
    // the length stays 20 and nothing of --contains is written.
    EXPECT_EQ(kept,
              "; kept by hand\n[Store]\nCodePage=1252\n\n[Generator]\nLength=20\nLowerCase=0\n"
              "UpperCase=0\nDigits=1\nSpecial=1\nSpace=0\n");
    // The other section can still be read back through SettingsFile.
    EXPECT_TRUE(SettingsFile::Load(settings).Value("Store", "CodePage") == "1252");

    // --length alone keeps the groups.
    r = RunCli({"generate", "--length", "6"}, "", config.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The groups kept are digits and special, so no lowercase letter appears.
    EXPECT_EQ(Lines(r.out).at(0).find_first_of(PasswordGenerator::kLowerCase), std::string::npos);
    // The new length replaces the stored one.
    EXPECT_EQ(SettingsFile::Load(settings).Value("Generator", "Length"), "6");
}

}  // namespace
}  // namespace quillock::cli::testing_support
