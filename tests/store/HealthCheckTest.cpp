// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/BreachedList.h"
#include "store/CodePage.h"
#include "store/HealthCheck.h"
#include "store/RecordTree.h"
#include "store/StoreError.h"
#include "store/TreeNode.h"
#include "tests/support/BreachedListFile.h"
#include "tests/support/HealthItems.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using testing_support::TempDir;

// The path of an item from below the root, as the companion writes it ("/Web/Weak").
std::string PathOf(const TreeNode& node) {
    // Builds the path by walking upward from the node and putting "/title" in front for each node
    // passed, so the parent titles come out in order from the top down. The walk stops at the
    // ancestor whose parent is the top node, and that ancestor's title is left out.
    std::string path;
    for (const TreeNode* n = &node; n->parent() != nullptr && !n->parent()->isTop();
         n = n->parent())
        path.insert(0, "/" + n->record().title);
    return path;
}

// Renders each finding as one tab-separated line: the problem name, then the path of every entry
// it names, then the breach count for Breached findings only. This gives a whole report one plain
// form that can be compared against the expected sample lines.
std::vector<std::string> Lines(const std::vector<HealthEntry>& entries,
                               const HealthReport& report) {
    std::vector<std::string> lines;
    for (const HealthFinding& finding : report.findings) {
        std::string line(HealthCheck::ProblemName(finding.problem));
        // A finding's entries are indices into the collected entries. They are used here without a
        // bounds check, so each one must be below entries.size().
        for (const std::size_t entry : finding.entries)
            line += "\t" + PathOf(*entries[entry].node);
        if (finding.problem == HealthProblem::Breached)
            line += "\t" + std::to_string(finding.breaches);
        lines.push_back(line);
    }
    return lines;
}

TEST(HealthCheckTest, FindsExactlyTheProblemsOfTheSampleItems) {
    RecordTree tree;
    testing_support::BuildHealthTree(tree);
    const std::vector<HealthEntry> entries = HealthCheck::Collect(tree, CodePage::Default());
    // Runs without a breached list, so the compared lines come only from checks that need no list.
    const HealthReport report = HealthCheck::Run(entries, nullptr);
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(Lines(entries, report), testing_support::ExpectedHealthLines());
    // ASSERT rather than EXPECT stops the test here if the count is off, so the indexing into
    // ratings below cannot read past the vector.
    ASSERT_EQ(report.ratings.size(), 7u);
    // The ratings go with the entries: the random password is strong, the reused one too.
    EXPECT_GE(report.ratings[1], PasswordStrength::Rating::Strong);
    EXPECT_GE(report.ratings[2], PasswordStrength::Rating::Strong);
}

// Each case builds a one-item tree and compares the problem names in report order. An empty list
// means the password alone passes.
TEST(HealthCheckTest, JudgesPasswordsWithTheItemsOwnWords) {
    struct Case {
        const char* title;
        const char* user;
        const char* password;
        std::vector<std::string> problems;
    };
    // "Kx9mQ2vLp7" alone rates fair or better; made of the item's own words it is weak.
    const Case cases[] = {
        {"Plain", "u", "Kx9mQ2vLp7", {}},
        {"Kx9mQ2vLp7", "u", "kx9mq2vlp7", {"same-as-title", "weak"}},
        {"Bank", "Kx9mQ2vLp7-zz", "Kx9mQ2vLp7-zz1", {"weak"}},
        {"Caf\xE9", "u", "CAF\xC9", {"same-as-title", "weak"}},  // case folds beyond ASCII
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.password);
        RecordTree tree;
        PasswordNode item;
        item.kind = NodeKind::Item;
        item.title = test.title;
        item.userName = test.user;
        item.password = test.password;
        // A null parent places the item at the top level of an otherwise empty tree.
        InsertNode(tree, nullptr, item);
        const HealthReport report =
            HealthCheck::Run(HealthCheck::Collect(tree, CodePage::Default()), nullptr);
        std::vector<std::string> problems;
        for (const HealthFinding& finding : report.findings)
            problems.emplace_back(HealthCheck::ProblemName(finding.problem));
        EXPECT_EQ(problems, test.problems);
    }
}

// The callback sees done = 0 before the first entry. It returns false once done reaches 3, which
// ends the run.
TEST(HealthCheckTest, StopsWhenProgressSaysSo) {
    RecordTree tree;
    testing_support::BuildHealthTree(tree);
    std::vector<std::size_t> seen;
    const HealthReport report = HealthCheck::Run(HealthCheck::Collect(tree, CodePage::Default()),
                                                 nullptr, [&](std::size_t done, std::size_t total) {
                                                     EXPECT_EQ(total, 7u);
                                                     seen.push_back(done);
                                                     return done < 3;
                                                 });
    EXPECT_TRUE(report.cancelled);
    // A cancelled run reports no findings at all, not even those for the entries it had already
    // checked.
    EXPECT_TRUE(report.findings.empty());
    // The callback saw exactly four calls. No fourth entry was checked after it asked to stop.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));
}

// An ordered list of `count` hashes in the public list's form ("HEX:COUNT", CRLF): the SHA-1 of
// "filler-0" ... plus the extra passwords given, each with a count of its own.
void WriteBreachedList(const std::string& path, std::size_t count,
                       const std::vector<std::pair<std::string, int>>& extra) {
    // Filler counts run from 1 to 97 through i % 97 + 1. For example, filler-999995 gets 999995 %
    // 97 + 1 = 22 + 1 = 23.
    std::vector<std::string> lines;
    lines.reserve(count + extra.size());
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(testing_support::BreachedLine("filler-" + std::to_string(i), i % 97 + 1));
    // The extra lines are appended after the fillers without sorting. The written file must still
    // come out ordered, because BreachedList refuses an unordered one.
    for (const auto& [password, times] : extra)
        lines.push_back(testing_support::BreachedLine(password, static_cast<unsigned>(times)));
    testing_support::WriteBreachedList(path, std::move(lines));
}

TEST(BreachedListTest, FindsListedPasswordsInAMillionLines) {
    const TempDir dir;
    const std::string path = dir / "pwned.txt";
    // 999,997 fillers plus three extra lines make exactly one million lines.
    WriteBreachedList(path, 1'000'000 - 3,
                      {{"dragon1", 123456}, {"Xk4!pQ9z#Lm2@Rt7", 7}, {"caf\xC3\xA9", 2}});
    const BreachedList list(path);
    EXPECT_EQ(list.Count("dragon1"), 123456u);
    EXPECT_EQ(list.Count("Xk4!pQ9z#Lm2@Rt7"), 7u);
    EXPECT_EQ(list.Count("caf\xC3\xA9"), 2u);  // hashed as UTF-8
    EXPECT_EQ(list.Count("filler-0"), 1u);
    EXPECT_EQ(list.Count("filler-999995"), 999995u % 97 + 1);
    // Lookup is exact. "filler-999997" lies past the last filler written (999996), and "DRAGON1"
    // differs from a listed password only in case.
    for (const char* unlisted : {"", "dragon2", "filler-999997", "q7$Lm9!vZ2#rT8pK", "DRAGON1"})
        EXPECT_EQ(list.Count(unlisted), 0u) << unlisted;

    // The first and last lines of the file are found too.
    std::ifstream in(path, std::ios::binary);
    std::string first;
    // The file is ordered, so its first line holds the smallest hash. Finding it tests the low
    // edge of the search.
    std::getline(in, first);
    BreachedList::Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<unsigned char>(std::stoi(first.substr(2 * i, 2), nullptr, 16));
    EXPECT_GT(list.CountFor(digest), 0u);
    digest.fill(0xFF);
    EXPECT_EQ(list.CountFor(digest), 0u);
    digest.fill(0x00);
    EXPECT_EQ(list.CountFor(digest), 0u);

    // The health check reports it with its count, and only the listed passwords.
    RecordTree tree;
    testing_support::BuildHealthTree(tree);
    const std::vector<HealthEntry> entries = HealthCheck::Collect(tree, CodePage::Default());
    // With the list passed in, each entry whose password is listed gets a Breached finding of its
    // own. The three entries sharing one listed password therefore give three findings, each with
    // count 7.
    const HealthReport report = HealthCheck::Run(entries, &list);
    std::vector<std::string> breached;
    for (const HealthFinding& finding : report.findings) {
        if (finding.problem == HealthProblem::Breached)
            breached.push_back(entries[finding.entries[0]].title.str() + ":" +
                               std::to_string(finding.breaches));
    }
    EXPECT_EQ(breached,
              (std::vector<std::string>{"Weak:123456", "Shared1:7", "Shared2:7", "Shared3:7"}));
}

TEST(BreachedListTest, RefusesFilesThatAreNoOrderedHashList) {
    const TempDir dir;
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    // Each string is 40 hex digits, the width of a full digest. The unordered file below therefore
    // fails only because of its order.
    const std::string a(40, 'A'), b(40, 'B'), c(40, 'C');
    // A file with no valid hash lines is refused as having the wrong format, while a path that
    // cannot be read as a file throws StoreError.
    EXPECT_THROW(BreachedList(write("empty", "")), std::invalid_argument);
    EXPECT_THROW(BreachedList(write("text", "hello world\nsecond line\n")), std::invalid_argument);
    EXPECT_THROW(BreachedList(write("unordered", c + ":1\n" + b + ":2\n" + a + ":3\n")),
                 std::invalid_argument);
    EXPECT_THROW(BreachedList(dir / "missing"), StoreError);
    EXPECT_THROW(BreachedList(dir.path().string()), StoreError);  // a directory
    // Lower case, LF endings, no count and no final line break are all read.
    const BreachedList small(
        write("small", std::string(40, '0') + ":5\n" + std::string(40, 'a') + "\n" + c + ":9"));
    BreachedList::Digest digest{};
    digest.fill(0xAA);
    // A line with no ":COUNT" counts as one breach. Lower-case hex is read as well.
    EXPECT_EQ(small.CountFor(digest), 1u);
    digest.fill(0xCC);
    // The last line is read even though no line break ends it.
    EXPECT_EQ(small.CountFor(digest), 9u);
    digest.fill(0x00);
    EXPECT_EQ(small.CountFor(digest), 5u);
}

}  // namespace
}  // namespace quillock
