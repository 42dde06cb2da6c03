#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliError.h"
#include "cli/NodePath.h"

namespace quillock::cli {
namespace {

using Titles = std::vector<std::string>;

TEST(NodePath, ParsesTitlesEscapesAndOptionalSlashes) {
    struct Case {
        std::string text;
        Titles titles;
    };
    const Case cases[] = {
        {"", {}},
        {"/", {}},
        {"Email", {"Email"}},
        {"/Email", {"Email"}},
        {"/Email/", {"Email"}},
        {"Email/Gmail", {"Email", "Gmail"}},
        {R"(/a\/b/c\\d)", {"a/b", "c\\d"}},
        {R"(\\/x)", {"\\", "x"}},
        {R"(/\/)", {"/"}},
        {"//", {""}},
        {"/a//", {"a", ""}},
        {"/a//b", {"a", "", "b"}},
        {"/Café/ü", {"Café", "ü"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodePath::Parse(c.text), c.titles) << c.text;
}

TEST(NodePath, FormatGivesBackWhatParseReads) {
    const Titles cases[] = {
        {},   {"Email", "Gmail"}, {"a/b", "c\\d"}, {"/"},    {"\\"},
        {""}, {"a", ""},          {"", "x"},       {"", ""},
    };
    for (const Titles& titles : cases) {
        const std::string text = NodePath::Format(titles);
        EXPECT_EQ(text.front(), '/');
        EXPECT_EQ(NodePath::Parse(text), titles) << text;
    }
    EXPECT_EQ(NodePath::Format({"a/b", "c\\d"}), R"(/a\/b/c\\d)");
    EXPECT_EQ(NodePath::Format({"a", "b", "c"}, 2), "/a/b");
}

TEST(NodePath, BackslashMustEscapeSomething) {
    for (const char* text : {R"(a\)", R"(a\b)", R"(\n)", R"(/x/\)"}) {
        try {
            NodePath::Parse(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const CliError& e) {
            EXPECT_EQ(e.status(), kExitUsage) << text;
        }
    }
}

}  // namespace
}  // namespace quillock::cli
