// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page of quillock-cli against the program itself: every command and option the
// argument parser knows is described in the page and in the command's --help, and the page
// names nothing the program does not take, so neither can drift from the code.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "tests/cli/CliRunner.h"

namespace quillock::cli {
namespace {

using testing_support::RunCli;
using testing_support::RunResult;

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A roff line as a reader sees it: font changes dropped, escaped hyphens plain.
std::string PlainRoff(std::string line) {
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    return line;
}

// The options named in `text`: "--long" as "long", "-x" as "x".
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    static const std::regex option(R"((^|[^-\w])(--([a-z][a-z-]*)|-([A-Za-z]))(?![\w-]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[3].matched ? (*it)[3].str() : (*it)[4].str());
    }
    return options;
}

// What a command takes according to the parser, in the same form.
std::set<std::string> OptionsOf(const CommandSyntax& syntax) {
    std::set<std::string> options;
    for (const OptionSyntax& option : syntax.options) {
        options.insert(option.name);
        if (option.shortName != 0)
            options.insert(std::string(1, option.shortName));
    }
    return options;
}

// The heading lines of each command in the page's COMMANDS section (".BI "ls " FILE ..." or
// ".B generate ..."), joined per command and made plain.
std::map<std::string, std::string> CommandHeadings(const std::string& page) {
    std::map<std::string, std::string> headings;
    std::istringstream lines(page);
    std::string line;
    bool inCommands = false;
    static const std::regex heading(R"re(^\.BI? "?([a-z]+)[ "])re");
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0)
            inCommands = line == ".SH COMMANDS";
        std::smatch match;
        if (inCommands && std::regex_search(line, match, heading))
            headings[match[1]] += PlainRoff(line) + "\n";
    }
    return headings;
}

// The "usage:" lines of a command's help with the lines that continue them (indented).
std::string UsageLines(const std::string& help) {
    std::istringstream lines(help);
    std::string line;
    std::string usage;
    while (std::getline(lines, line) && (line.rfind("usage:", 0) == 0 || line.rfind(" ", 0) == 0))
        usage += line + "\n";
    return usage;
}

TEST(ManPageTest, DescribesEveryCommandAndOptionAndNothingElse) {
    const std::string page = ReadFile(QUILLOCK_CLI_MAN_PAGE);
    ASSERT_FALSE(page.empty()) << QUILLOCK_CLI_MAN_PAGE;
    std::map<std::string, std::string> headings = CommandHeadings(page);

    for (const CommandSyntax& syntax : CommandLine::Syntaxes()) {
        SCOPED_TRACE(syntax.name);
        const auto heading = headings.find(syntax.name);
        ASSERT_NE(heading, headings.end()) << "the page has no entry for the command";
        EXPECT_EQ(OptionsIn(heading->second), OptionsOf(syntax)) << heading->second;
        headings.erase(heading);
    }
    for (const auto& [name, heading] : headings)
        ADD_FAILURE() << "the page describes '" << name << "', which the program lacks";
}

TEST(ManPageTest, EveryCommandsHelpNamesItsOptions) {
    const RunResult overview = RunCli({"--help"}, "");
    ASSERT_EQ(overview.status, 0) << overview.err;
    for (const CommandSyntax& syntax : CommandLine::Syntaxes()) {
        SCOPED_TRACE(syntax.name);
        EXPECT_NE(overview.out.find("  " + syntax.name + " "), std::string::npos);
        const RunResult help = RunCli({syntax.name, "--help"}, "");
        ASSERT_EQ(help.status, 0) << help.err;
        // The usage lines at the top of the help list the options; the prose below them may
        // quote other commands' options.
        EXPECT_EQ(OptionsIn(UsageLines(help.out)), OptionsOf(syntax)) << help.out;
    }
}

}  // namespace
}  // namespace quillock::cli
