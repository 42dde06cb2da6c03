#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "store/PasswordGenerator.h"

namespace quillock::cli::testing_support {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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
        const RunResult r = RunCli(args, "");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Lines(r.out);
        EXPECT_EQ(lines.size(), c.count);
        for (std::string password : lines) {
            EXPECT_EQ(password.size(), c.length) << password;
            if (!c.contains.empty()) {
                const std::size_t at = password.find(c.contains);
                ASSERT_NE(at, std::string::npos) << password;
                password.erase(at, c.contains.size());
            }
            const std::pair<std::string_view, char> groups[] = {
                {PasswordGenerator::kLowerCase, 'l'},
                {PasswordGenerator::kUpperCase, 'u'},
                {PasswordGenerator::kDigits, 'd'},
                {PasswordGenerator::kSpecial, 'x'},
                {PasswordGenerator::kSpace, 's'}};
            for (const auto& [characters, letter] : groups) {
                EXPECT_EQ(HasAny(password, characters), c.groups.find(letter) != std::string::npos)
                    << letter << " in '" << password << "'";
            }
        }
    }
}

TEST(GenerateCommand, StrengthFollowsEachPassword) {
    const RunResult r = RunCli({"generate", "--count", "5", "--length", "40", "--strength"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex line(
        "[a-zA-Z0-9]{40}\t[0-9]+\\.[0-9]\t(very weak|weak|fair|strong|very strong)");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& l : lines)
        EXPECT_TRUE(std::regex_match(l, line)) << l;
}

TEST(GenerateCommand, RefusesWhatCannotBeBuilt) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string range =
        "quillock-cli: The total length must be a whole number from 0 to 256.\n";
    const Case cases[] = {
        {{"--length", "2"},
         "quillock-cli: The Minimum Length should be 3 to include all the criteria.\n"},
        {{"--length", "3", "--lower", "--contains", " a b "},
         "quillock-cli: The Minimum Length should be 4 to include all the criteria.\n"},
        {{"--length", "257"}, range},
        {{"--length=-1"}, range},
        {{"--length", "eight"}, range},
        {{"--count", "0"}, "quillock-cli: the count must be a whole number from 1 to 100000\n"},
        {{"safe.qlk"},
         "quillock-cli: unexpected argument 'safe.qlk'; see 'quillock-cli generate --help'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunCli(args, "");
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace quillock::cli::testing_support
