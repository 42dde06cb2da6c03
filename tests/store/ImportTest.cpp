// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
#include "store/Import.h"
#include "store/PasswordFile.h"
#include "store/StoreError.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using namespace testing_support;

// Holds the six text columns of one record so that a whole imported item can be compared in one
// EXPECT.
struct Columns {
    std::string title, userName, password, hintQuestion, hintAnswer, notes;
    bool operator==(const Columns&) const = default;
};

Columns ColumnsOf(const TreeNode* n) {
    const PasswordNode& r = n->record();
    return {r.title, r.userName, r.password, r.hintQuestion, r.hintAnswer, r.notes};
}

// Lets gtest print a mismatching Columns value as its six fields instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Columns& c) {
    return os << "[" << c.title << "|" << c.userName << "|" << c.password << "|" << c.hintQuestion
              << "|" << c.hintAnswer << "|" << c.notes << "]";
}

struct DelimitedCase {
    const char* name;
    std::string text;
    const char* separator;
    std::vector<Columns> items;
};

// The rules the cases pin down: a line splits at the separator into at most six columns, and the
// sixth keeps any further separators. Quotes get no special meaning. Missing columns are empty.
// Blank and white-space-only lines make no item. CR LF or LF ends a line, but a bare CR does not.
TEST(ImportDelimited, LinesAndColumns) {
    const DelimitedCase cases[] = {
        {"six columns",
         "Mail,me,pw,Pet?,Rex,my notes",
         ",",
         {{"Mail", "me", "pw", "Pet?", "Rex", "my notes"}}},
        {"comma inside the notes",
         "a,b,c,d,e,notes, with, commas",
         ",",
         {{"a", "b", "c", "d", "e", "notes, with, commas"}}},
        {"no separator", "just a title", ",", {{"just a title", "", "", "", "", ""}}},
        {"one separator", "title,user", ",", {{"title", "user", "", "", "", ""}}},
        {"quotes are plain characters",
         "\"Bank, Inc\",me",
         ",",
         {{"\"Bank", " Inc\"", "me", "", "", ""}}},
        {"leading tab is trimmed away", "\tuser\tpw\r\n", "\t", {{"user", "pw", "", "", "", ""}}},
        {"empty columns inside a comma line", "a,,c,,,", ",", {{"a", "", "c", "", "", ""}}},
        {"blank lines, white space lines and a final CR LF",
         "one\r\n\r\n   \t \r\ntwo\r\n",
         ",",
         {{"one", "", "", "", "", ""}, {"two", "", "", "", "", ""}}},
        {"lines ended by LF alone",
         "one,1\ntwo,2\n",
         ",",
         {{"one", "1", "", "", "", ""}, {"two", "2", "", "", "", ""}}},
        {"a bare CR does not end a line", "one\rtwo", ",", {{"one\rtwo", "", "", "", "", ""}}},
        {"a line with a NUL is left out, the lines after it are not",
         std::string("one\r\ntwo\0three\r\nfour", 20),
         ",",
         {{"one", "", "", "", "", ""}, {"four", "", "", "", "", ""}}},
        {"empty text", "", ",", {}},
    };
    for (const auto& c : cases) {
        FileSession tree;
        TreeNode* root = Add(tree, nullptr, "R", NodeKind::Root);
        const ImportReport report = ImportDelimitedText(c.text, tree, root, c.separator);
        // Every non-blank line that is kept becomes exactly one item.
        EXPECT_EQ(report.itemsAdded, c.items.size()) << c.name;
        // Only the NUL line is reported, by its number.
        const bool hasNul = c.text.find('\0') != std::string::npos;
        ASSERT_EQ(report.skippedLines.size(), hasNul ? 1u : 0u) << c.name;
        if (hasNul) {
            EXPECT_EQ(report.skippedLines[0].line, 2u);
            EXPECT_NE(report.skippedLines[0].reason.find("NUL"), std::string::npos);
        }
        ASSERT_EQ(root->childCount(), c.items.size()) << c.name;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(ColumnsOf(root->child(i)), c.items[i]) << c.name;
            // Each imported record gets the item icon and the Item kind, whatever its columns
            // hold.
            EXPECT_EQ(root->child(i)->record().icon, kItemIcon);
            EXPECT_EQ(root->child(i)->kind(), NodeKind::Item);
        }
    }
}

TEST(ImportDelimited, TextIsStoredInTheFilesCodePage) {
    FileSession tree;
    TreeNode* root = Add(tree, nullptr, "R", NodeKind::Root);
    // UTF-8 (with a byte order mark) is converted; a line the code page cannot hold is skipped
    // and named.
    ImportReport report = ImportDelimitedText(
        "\xEF\xBB\xBF"
        "Caf\xC3\xA9,\xE2\x82\xAC"
        "5\r\n\xD0\x96urnal,x\r\nlast\r\n",
        tree, root, ",");
    EXPECT_EQ(report.itemsAdded, 2u);
    ASSERT_EQ(report.skippedLines.size(), 1u);
    EXPECT_EQ(report.skippedLines[0].line, 2u);
    EXPECT_EQ(ColumnsOf(root->child(0)), (Columns{"Caf\xE9",
                                                  "\x80"
                                                  "5",
                                                  "", "", "", ""}));
    EXPECT_EQ(root->child(1)->record().title, "last");

    // Text that is not UTF-8 is taken to be in the code page already.
    ImportDelimitedText("Caf\xE9,\x80", tree, root, ",");
    EXPECT_EQ(ColumnsOf(root->child(2)), (Columns{"Caf\xE9", "\x80", "", "", "", ""}));

    // The caller may choose to import nothing when a line cannot be stored.
    report = ImportDelimitedText("ok\n\xD0\x96\n", tree, root, ",", CodePage::Default(),
                                 UnmappableLines::ImportNothing);
    EXPECT_EQ(report.itemsAdded, 0u);
    EXPECT_EQ(report.skippedLines.size(), 1u);
    EXPECT_EQ(root->childCount(), 3u);
}

class ImportPasswordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The source file is written with a known master password and hint. The callbacks in the
        // tests can then check which settings they were shown.
        WritePasswordFile(Source(), m_source.tree,
                          FileSettings::NewFile("source pw", "Pet?", "Rex"));
        m_root = Add(m_open, nullptr, "Open file", NodeKind::Root);
        m_category = Add(m_open, m_root, "Imported here", NodeKind::Category);
    }
    std::string Source() const { return m_dir / "source.qlk"; }

    TempDir m_dir{"quillock-import"};
    SampleTree m_source;
    FileSession m_open;
    TreeNode* m_root = nullptr;
    TreeNode* m_category = nullptr;
};

TEST_F(ImportPasswordFileTest, TheRootBecomesACategoryWithTheWholeTreeBelowIt) {
    FileSettings asked;
    // The callback receives the source file's settings. Returning true lets the import go ahead.
    const ImportReport report =
        ImportPasswordFile(Source(), m_open, m_category, [&](const FileSettings& f) {
            asked = f;
            return true;
        });
    EXPECT_EQ(asked.masterPassword, "source pw");
    EXPECT_EQ(asked.hintAnswer, "Rex");
    // Every imported node counts, categories and the converted root included: R, C1, I1, I2, C2,
    // I3 and I4 make seven.
    EXPECT_EQ(report.itemsAdded, 7u);
    EXPECT_EQ(Shape(m_open.Tree().Top()), "Open file{Imported here{R{C1{I1,I2},C2{I3},I4}}}");
    const TreeNode* imported = m_category->child(0);
    EXPECT_EQ(imported->kind(), NodeKind::Category);
    // The imported root must equal the source root in every field except its kind.
    PasswordNode expected = m_source.R->record();
    expected.kind = NodeKind::Category;
    EXPECT_EQ(imported->record(), expected);
    EXPECT_TRUE(SameSubtrees(imported, m_source.R));
}

TEST_F(ImportPasswordFileTest, CancelOrDamageImportsNothing) {
    const std::string before = Shape(m_open.Tree().Top());
    // A callback that returns false cancels the import before anything is added.
    EXPECT_TRUE(ImportPasswordFile(Source(), m_open, m_root, [](const FileSettings&) {
                    return false;
                }).cancelled);
    EXPECT_EQ(Shape(m_open.Tree().Top()), before);

    const std::string bytes = ReadWholeFile(Source());
    // Cutting 30 bytes off the end makes the source unreadable. The import throws and adds
    // nothing.
    WriteFileAtomically(Source(), bytes.substr(0, bytes.size() - 30));
    EXPECT_THROW(
        ImportPasswordFile(Source(), m_open, m_root, [](const FileSettings&) { return true; }),
        StoreError);
    // A missing file throws before any callback could be used, so an empty callback is enough
    // here.
    EXPECT_THROW(ImportPasswordFile(m_dir / "missing.qlk", m_open, m_root, {}), StoreError);
    EXPECT_THROW(ImportDelimitedFile(m_dir / "missing.csv", m_open, m_root, ","), StoreError);
    EXPECT_EQ(Shape(m_open.Tree().Top()), before);
    // The open tree still holds only its root and the one category.
    EXPECT_EQ(m_open.Tree().Count(), 2u);
}

TEST(ImportLimits, ManyRecordsAreImportedOnlyWhenTheCallerAgrees) {
    std::string lines;
    for (std::size_t i = 0; i < kLargeImportThreshold; ++i)
        lines += "title " + std::to_string(i) + "\r\n\r\n";  // blank lines do not count
    RecordTree many;
    TreeNode* manyRoot = Add(many, nullptr, "R", NodeKind::Root);
    for (std::size_t i = 0; i <= kLargeImportThreshold; ++i)
        InsertNode(many, manyRoot, Record("I", NodeKind::Item));
    const std::string manyBytes = SerializePasswordFile(many, FileSettings::NewFile("pw", "", ""));

    struct Case {
        const char* name;
        std::function<ImportReport(FileSession&, TreeNode*, const LargeImportCheck&)> import;
        std::size_t count;  // what the check must be told; 0: it must not be asked
    };
    const Case cases[] = {
        {"text at the threshold",
         [&](FileSession& t, TreeNode* at, const LargeImportCheck& check) {
             return ImportDelimitedText(lines, t, at, ",", CodePage::Default(),
                                        UnmappableLines::Skip, check);
         },
         0},
        {"text over it",
         [&](FileSession& t, TreeNode* at, const LargeImportCheck& check) {
             return ImportDelimitedText(lines + "one more", t, at, ",", CodePage::Default(),
                                        UnmappableLines::Skip, check);
         },
         kLargeImportThreshold + 1},
        {"password file over it",
         [&](FileSession& t, TreeNode* at, const LargeImportCheck& check) {
             // The check comes before the password is asked for.
             return ImportPasswordBytes(manyBytes, "many.qlk", t, at, {}, FieldCipher::Default(),
                                        check);
         },
         kLargeImportThreshold + 2},
    };
    for (const Case& c : cases) {
        for (const bool agree : {false, true}) {
            FileSession open;
            TreeNode* root = Add(open, nullptr, "Open", NodeKind::Root);
            std::size_t told = 0;
            const ImportReport report = c.import(open, root, [&](std::size_t count) {
                told = count;
                return agree;
            });
            EXPECT_EQ(told, c.count) << c.name;
            // Text at the threshold imports without asking. The other cases import only when the
            // check agrees.
            const bool imported = agree || c.count == 0;
            EXPECT_EQ(report.largeImportDeclined, !imported) << c.name;
            EXPECT_EQ(open.Tree().Count() > 1, imported) << c.name;
            // itemsAdded matches every node now under the open root, whose own node is not
            // counted.
            EXPECT_EQ(report.itemsAdded, open.Tree().Count() - 1) << c.name;
        }
    }
}

TEST(ImportLimits, AnImportNestsNoDeeperThanAReadWould) {
    // A chain as deep as a read allows, imported three levels down in the open tree.
    RecordTree chain;
    TreeNode* link = nullptr;
    // Builds a chain of kMaxTreeDepth nested categories, the deepest nesting a read accepts.
    for (std::size_t i = 0; i < kMaxTreeDepth; ++i)
        link = Add(chain, link, "link", NodeKind::Category);
    FileSession open;
    // The target B sits three levels down (R, A, B), so the whole chain cannot fit below it.
    TreeNode* target =
        Add(open, Add(open, Add(open, nullptr, "R", NodeKind::Root), "A", NodeKind::Category), "B",
            NodeKind::Category);
    // Default settings give the serialized file no master password, so the import needs no
    // password callback.
    const ImportReport report = ImportPasswordBytes(SerializePasswordFile(chain, FileSettings{}),
                                                    "chain.qlk", open, target, {});

    std::size_t levels = 0;
    open.Tree().ForEachPreOrder(
        [&](const TreeNode&, std::size_t depth) { levels = std::max(levels, depth + 1); });
    // No node is deeper than kMaxTreeDepth levels, even though the chain started three levels
    // down.
    EXPECT_EQ(levels, kMaxTreeDepth);
    EXPECT_EQ(report.tooDeepRecords, 1u);
    // No record is dropped. The link that would pass the limit counts as too deep but is still
    // imported, along with the links after it.
    EXPECT_EQ(report.itemsAdded, kMaxTreeDepth);
    // The part that did not fit starts again directly below the target.
    EXPECT_EQ(target->childCount(), 2u);
}

}  // namespace
}  // namespace quillock
