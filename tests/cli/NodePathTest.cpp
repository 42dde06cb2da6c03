// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliError.h"
#include "cli/NodePath.h"
#include "cli/TerminalText.h"

namespace quillock::cli {
namespace {

using Steps = std::vector<NodePath::Step>;

// Steps without indexes, from their titles.
Steps Titles(std::initializer_list<std::string> titles) {
    // Index 0 means no index; "[0]" is rejected when parsing, so 0 never stands for a real index.
    Steps steps;
    for (const std::string& title : titles)
        steps.push_back({title, 0});
    return steps;
}

TEST(NodePath, ParsesTitlesIndexesEscapesAndOptionalSlashes) {
    struct Case {
        std::string text;
        Steps steps;
    };
    // An empty path and "/" both give no steps, a trailing "/" is dropped, and "//" gives one
    // empty title. "\xNN" gives the code point NN in UTF-8: \x7F stays one byte, while \xc2
    // becomes c3 82 and \x9B becomes c2 9b.
    const Case cases[] = {
        {"", {}},
        {"/", {}},
        {"Email", Titles({"Email"})},
        {"/Email", Titles({"Email"})},
        {"/Email/", Titles({"Email"})},
        {"Email/Gmail", Titles({"Email", "Gmail"})},
        {R"(/a\/b/c\\d)", Titles({"a/b", "c\\d"})},
        {R"(\\/x)", Titles({"\\", "x"})},
        {R"(/\/)", Titles({"/"})},
        {"//", Titles({""})},
        {"/a//", Titles({"a", ""})},
        {"/a//b", Titles({"a", "", "b"})},
        {"/Café/ü", Titles({"Café", "ü"})},
        {"/Email/Gmail[2]", {{"Email", 0}, {"Gmail", 2}}},
        {"/Dup[1]/x[10]/", {{"Dup", 1}, {"x", 10}}},
        {"/[3]", {{"", 3}}},
        // Only a trailing "[digits]" after a "[" that is not escaped is an index.
        {R"(/Notes\[1])", Titles({"Notes[1]"})},
        {"/a[b]/[x]/c[1]d", Titles({"a[b]", "[x]", "c[1]d"})},
        {R"(/a[b]\[1])", Titles({"a[b][1]"})},
        {R"(/t\[2][3])", {{"t[2]", 3}}},
        {R"(/\x1b[31m/\x7F\xc2\x9B)", Titles({"\x1b[31m", "\x7f\xc3\x82\xc2\x9b"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodePath::Parse(c.text), c.steps) << c.text;
}

TEST(NodePath, FormatGivesBackWhatParseReads) {
    const Steps cases[] = {
        {},
        Titles({"Email", "Gmail"}),
        Titles({"a/b", "c\\d"}),
        Titles({"/"}),
        Titles({"\\"}),
        Titles({""}),
        Titles({"a", ""}),
        Titles({"", "x"}),
        Titles({"", ""}),
        {{"Dup", 2}, {"", 1}},
        Titles({"Notes[1]", "a[b][22]", "[]", "x[", "[7"}),
        {{"t[2]", 3}},
        Titles({"\x1b[2J\x07", "tab\there", "\x7f", "c1 \xc2\x85 and \xc2\xa0"}),
    };
    for (const Steps& steps : cases) {
        // Each path Format writes starts with "/", reads back to the same steps and holds no raw
        // control characters.
        const std::string text = NodePath::Format(steps);
        EXPECT_EQ(text.front(), '/');
        EXPECT_EQ(NodePath::Parse(text), steps) << text;
        // What ls and the messages print holds no control characters.
        EXPECT_EQ(TerminalText::Escaped(text), text);
    }
    EXPECT_EQ(NodePath::Format(Titles({"a/b", "c\\d"})), R"(/a\/b/c\\d)");
    // The second argument limits the output to the first two steps.
    EXPECT_EQ(NodePath::Format(Titles({"a", "b", "c"}), 2), "/a/b");
    // A step with index 0 gets no index; "[1]" inside a title is escaped so that it is not read
    // back as an index.
    EXPECT_EQ(NodePath::Format({{"Gmail", 2}, {"x[1]", 0}}), R"(/Gmail[2]/x\[1])");
    // ESC and BEL become "\x" escapes, so a title cannot send control sequences to the terminal.
    EXPECT_EQ(NodePath::Format(Titles({"\x1b]0;owned\x07"})), R"(/\x1b]0;owned\x07)");
}

TEST(NodePath, BadEscapesAndIndexesAreUsageErrors) {
    // Each of these is rejected: a trailing backslash, unknown escape letters, "\x" with one or a
    // non-hex digit, index 0 and an index that overflows.
    for (const char* text : {R"(a\)", R"(a\b)", R"(\n)", R"(/x/\)", R"(/\x1)", R"(/\xg0)", "/a[0]",
                             "/a[99999999999999999999999]"}) {
        try {
            NodePath::Parse(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const CliError& e) {
            EXPECT_EQ(e.status(), kExitUsage) << text;
        }
    }
}

TEST(TerminalText, EscapesControlCharactersAndStrayBytesOnly) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Valid UTF-8 passes unchanged; C0 controls, DEL, C1 controls and bytes that are not UTF-8
    // become "\xNN" escapes.
    const Case cases[] = {
        {"plain Café – ü €", "plain Café – ü €"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("nul\0bel\x07", 8), "nul\\x00bel\\x07"},
        {"tab\tcr\rlf\ndel\x7f", "tab\\x09cr\\x0dlf\\x0adel\\x7f"},
        // C1 controls are two bytes in UTF-8; U+00A0 right after them is not one.
        {"csi \xc2\x9b"
         "2J nel \xc2\x85 nbsp \xc2\xa0",
         "csi \\x9b2J nel \\x85 nbsp \xc2\xa0"},
        // Bytes that are not UTF-8: a lone C1 byte, a cut sequence, an overlong form.
        {"\x9b"
         "2J \xe2\x82 \xc0\xaf",
         "\\x9b2J \\xe2\\x82 \\xc0\\xaf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText::Escaped(c.text), c.shown) << c.shown;
    // The second argument lists characters let through as they are: the tab stays, and ESC is
    // still escaped.
    EXPECT_EQ(TerminalText::Escaped("a\tb\x1b", "\t"), "a\tb\\x1b");
}

}  // namespace
}  // namespace quillock::cli
