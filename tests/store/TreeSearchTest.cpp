// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <functional>
#include <string>
#include <vector>

#include "store/CodePage.h"
#include "store/LowerCase.h"
#include "store/RecordTree.h"
#include "store/TextMatcher.h"
#include "store/TreeOperations.h"
#include "store/TreeSearch.h"

namespace quillock {
namespace {

PasswordNode Node(const std::string& title, NodeKind kind) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    return r;
}

// Drives SearchTree as the tree view and the Find dialog do: a selection that follows every
// match, passed nodes that stay expanded, and "Current Selection" after every Find Next.
struct Finder {
    explicit Finder(RecordTree& searched) : tree(searched) {}

    RecordTree& tree;
    SearchState state;
    TreeNode* selected = nullptr;
    std::vector<std::string> expanded;  // titles, in the order the walk opened them
    SearchOutcome last;

    // The outcome as "title: message" (just the message when nothing was selected).
    std::string Next(std::string_view text, bool notes = false, bool fromCurrent = true) {
        last = SearchTree(state, tree, selected, text, notes, fromCurrent);
        for (const TreeNode* node : last.expand)
            expanded.push_back(node->record().title);
        if (last.result != SearchOutcome::Result::Found)
            return last.message;
        selected = last.node;
        return selected->record().title + ": " + last.message;
    }
};

const std::string kTitle = "The Search String is found in the \"Title\".";
const std::string kNotes = "The Search String is found in the \"Notes\".";
const std::string kFinished = "Quillock has finished searching the document";

// Texts in Windows-1252:
//   Start Root          root
//     Mail              category; custom field names Account, "", PIN, ""
//       Gmail           every field set; notes with "gmail" twice
//       Yahoo           notes "old mail"
//     Bank              category
//       Visa card       third custom field "restart"
//     Café              item at the top level
class TreeSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TreeNode* root = InsertNode(tree, nullptr, Node("Start Root", NodeKind::Root));
        PasswordNode mail = Node("Mail", NodeKind::Category);
        mail.customFields = {"Account", "", "PIN", ""};
        TreeNode* mailNode = InsertNode(tree, root, mail);
        PasswordNode gmail = Node("Gmail", NodeKind::Item);
        gmail.userName = "bob";
        gmail.password = "s3cret";
        gmail.hintQuestion = "Pet?";
        gmail.hintAnswer = "Rex";
        gmail.type = "Web";
        gmail.customFields = {"acct-1", "", "1234", ""};
        gmail.notes = "Gmail login\r\nsee gmail help";
        InsertNode(tree, mailNode, gmail);
        PasswordNode yahoo = Node("Yahoo", NodeKind::Item);
        yahoo.notes = "old mail";
        InsertNode(tree, mailNode, yahoo);
        TreeNode* bank = InsertNode(tree, root, Node("Bank", NodeKind::Category));
        PasswordNode visa = Node("Visa card", NodeKind::Item);
        visa.customFields = {"", "", "restart", ""};
        InsertNode(tree, bank, visa);
        InsertNode(tree, root, Node("Caf\xE9", NodeKind::Item));
        find.selected = root;  // as after opening the file
    }

    RecordTree tree;
    Finder find{tree};
};

TEST_F(TreeSearchTest, TitleThenEachNotesOccurrenceThenTheEnd) {
    // Blanks around the text do not count, nor does case.
    EXPECT_EQ(find.Next("  GMAIL \t", true), "Gmail: " + kTitle);
    EXPECT_EQ(find.state.m_strLastSearch, U"gmail");
    EXPECT_EQ(find.expanded, (std::vector<std::string>{"Start Root", "Mail"}));
    EXPECT_EQ(find.state.MarkedFieldOffset(), 0);
    EXPECT_FALSE(find.state.MarkedNotesBytes(find.selected->record().notes));

    EXPECT_EQ(find.Next("gmail", true), "Gmail: " + kNotes);
    EXPECT_EQ(find.last.notes, (NotesRange{0, 5}));
    EXPECT_FALSE(find.state.MarkedFieldOffset());
    EXPECT_EQ(find.Next("gmail", true), "Gmail: " + kNotes);
    EXPECT_EQ(find.last.notes, (NotesRange{17, 22}));
    EXPECT_EQ(find.state.m_nNotesSearchPos, 22u);
    EXPECT_EQ(find.state.m_nFoundField, 0) << "a notes match leaves the field cursor alone";
    // The pane shows CR LF as one line break, so the second match sits one place earlier there.
    const std::string& notes = find.selected->record().notes;
    EXPECT_EQ(find.state.MarkedNotesBytes(notes), (NotesRange{17, 22}));
    EXPECT_EQ(find.state.MarkedNotesRange(notes), (NotesRange{16, 21}));

    EXPECT_EQ(find.Next("gmail", true), kFinished);
    EXPECT_EQ(find.selected->record().title, "Gmail") << "the end leaves the selection";
    EXPECT_EQ(find.state.m_nFoundField, SearchState::kEndOfTree);
    EXPECT_TRUE(find.state.m_strLastSearch.empty());
    EXPECT_FALSE(find.state.MarkedFieldOffset());
    EXPECT_FALSE(find.state.MarkedNotesBytes(notes));
    EXPECT_EQ(find.expanded, (std::vector<std::string>{"Start Root", "Mail", "Bank"}))
        << "items have nothing to open";
}

TEST_F(TreeSearchTest, NotesAreSearchedOnlyWhenAsked) {
    EXPECT_EQ(find.Next("login"), kFinished);
    EXPECT_EQ(find.selected, tree.FirstRoot());
    find.state.Restart();
    EXPECT_EQ(find.Next("login", true), "Gmail: " + kNotes);
}

TEST_F(TreeSearchTest, CategoryComesBeforeItsItemsAndTheEndIsNotAWall) {
    EXPECT_EQ(find.Next("mail"), "Mail: " + kTitle);
    EXPECT_EQ(find.Next("mail"), "Gmail: " + kTitle);
    EXPECT_EQ(find.Next("mail"), kFinished) << "Yahoo's notes are not searched";
    // Again from the node where the search ended: its fields are passed over.
    EXPECT_EQ(find.Next("mail"), kFinished);
    // The user selects the category: the cursor still says "finished", so its fields are
    // passed over and the nodes after it are searched again.
    find.selected = tree.FirstRoot()->child(0);
    EXPECT_EQ(find.Next("mail"), "Gmail: " + kTitle);
}

TEST_F(TreeSearchTest, StartOfTheDocumentKeepsTheCursorOfTheLastMatch) {
    EXPECT_EQ(find.Next("start"), "Start Root: " + kTitle);
    EXPECT_EQ(find.Next("start"),
              "Visa card: The Search String is found in the \"Custom Field 3 \".");
    EXPECT_EQ(find.state.m_nFoundField, 8);
    // From the root, with the cursor past its title: the walk finds the same match again.
    EXPECT_EQ(find.Next("start", false, false),
              "Visa card: The Search String is found in the \"Custom Field 3 \".");
    // A new search from the find box starts the cursor afresh.
    find.state.Restart();
    EXPECT_EQ(find.Next("start", false, false), "Start Root: " + kTitle);
}

TEST_F(TreeSearchTest, RestartFindsTheSelectedNodesFirstMatchAgain) {
    EXPECT_EQ(find.Next("mail"), "Mail: " + kTitle);
    EXPECT_EQ(find.Next("mail"), "Gmail: " + kTitle);
    // Cancel clears the marks; a new text from the find box resets the cursor.
    find.state.ClearMarkers();
    EXPECT_FALSE(find.state.MarkedFieldOffset());
    find.state.Restart();
    EXPECT_EQ(find.Next("mail"), "Gmail: " + kTitle);
}

TEST_F(TreeSearchTest, ThirdCustomFieldMarksItsRowOnItemsAndCategories) {
    // The field list's rows are the Title row (3) + the marked offset.
    EXPECT_EQ(find.Next("1234"), "Gmail: The Search String is found in the \"Custom Field 3 \".");
    EXPECT_EQ(find.state.MarkedFieldOffset(), 8);
    find.state.Restart();
    find.selected = tree.FirstRoot();
    EXPECT_EQ(find.Next("pin"), "Mail: The Search String is found in the \"Custom Field 3 \".");
    EXPECT_EQ(find.state.MarkedFieldOffset(), 3);
}

TEST_F(TreeSearchTest, TheWalkGoesOnPastTheStartBranchButNeverWraps) {
    TreeNode* visa = tree.FirstRoot()->child(1)->child(0);
    find.selected = visa;
    EXPECT_EQ(find.Next("caf\xC3\xA9"), "Caf\xE9: " + kTitle);
    EXPECT_EQ(find.Next("gmail"), kFinished);
}

TEST_F(TreeSearchTest, BlankTextAndEmptyTreeChangeNothing) {
    EXPECT_EQ(find.Next("gmail", true), "Gmail: " + kTitle);
    const SearchState before = find.state;
    const auto unchanged = [&] {
        return find.state.m_nFoundField == before.m_nFoundField &&
               find.state.m_bFoundInFields == before.m_bFoundInFields &&
               find.state.m_bFoundInNotes == before.m_bFoundInNotes &&
               find.state.m_nNotesSearchPos == before.m_nNotesSearchPos &&
               find.state.m_strLastSearch == before.m_strLastSearch;
    };
    for (const char* blank : {"", "   ", " \t\r\n "}) {
        EXPECT_EQ(find.Next(blank, true), "Please enter a valid search string.");
        EXPECT_TRUE(find.last.ChangedNothing());
        EXPECT_TRUE(unchanged());
    }
    RecordTree empty;
    EXPECT_EQ(SearchTree(find.state, empty, nullptr, "gmail", true, true).message,
              "No Records found in the Quillock");
    EXPECT_TRUE(unchanged());
}

// One field holds the text: which message, which cursor, which row the list marks.
TEST(TreeSearch, EveryFieldHasItsMessageAndRow) {
    struct Case {
        NodeKind kind;
        std::function<void(PasswordNode&)> put;
        int field;
        std::string name;
    };
    const auto custom = [](std::size_t i) {
        return [i](PasswordNode& r) { r.customFields[i] = "x-NEEDLE-x"; };
    };
    const std::vector<Case> cases = {
        {NodeKind::Item, [](PasswordNode& r) { r.title = "needle"; }, 0, "Title"},
        {NodeKind::Item, [](PasswordNode& r) { r.userName = "needle"; }, 1, "User Name"},
        {NodeKind::Item, [](PasswordNode& r) { r.password = "needle"; }, 2, "Password"},
        {NodeKind::Item, [](PasswordNode& r) { r.hintQuestion = "needle"; }, 3, "Hint Question"},
        {NodeKind::Item, [](PasswordNode& r) { r.hintAnswer = "needle"; }, 4, "Hint Answer"},
        {NodeKind::Item, [](PasswordNode& r) { r.type = "needle"; }, 5, "Type"},
        {NodeKind::Item, custom(0), 6, "Custom Field 1 "},
        {NodeKind::Item, custom(1), 7, "Custom Field 2 "},
        {NodeKind::Item, custom(2), 8, "Custom Field 3 "},
        {NodeKind::Item, custom(3), 9, "Custom Field 4 "},
        {NodeKind::Category, [](PasswordNode& r) { r.title = "needle"; }, 0, "Title"},
        {NodeKind::Category, custom(0), 1, "Custom Field 1 "},
        {NodeKind::Category, custom(3), 4, "Custom Field 4 "},
        {NodeKind::Root, custom(1), 2, "Custom Field 2 "},
        // Fields a category does not show are not searched on it.
        {NodeKind::Category, [](PasswordNode& r) { r.userName = "needle"; }, -1, ""},
        {NodeKind::Category, [](PasswordNode& r) { r.type = "needle"; }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " on kind " + std::to_string(static_cast<int>(c.kind)));
        RecordTree tree;
        TreeNode* root = InsertNode(tree, nullptr, Node("root", NodeKind::Root));
        PasswordNode record = Node("record", c.kind);
        c.put(record);
        if (c.kind == NodeKind::Root)
            tree.SetRecord(root, record);
        else
            InsertNode(tree, root, record);

        SearchState state;
        const SearchOutcome outcome = SearchTree(state, tree, root, "Needle", false, true);
        if (c.field < 0) {
            EXPECT_EQ(outcome.message, kFinished);
            continue;
        }
        EXPECT_EQ(outcome.message, "The Search String is found in the \"" + c.name + "\".");
        EXPECT_EQ(outcome.field, c.field);
        EXPECT_EQ(state.m_nFoundField, c.field);
        // Every field match marks its row, the type included.
        EXPECT_EQ(state.MarkedFieldOffset(), c.field);
        EXPECT_EQ(SearchTree(state, tree, outcome.node, "needle", false, true).message, kFinished)
            << "one match per field";
    }
}

TEST(TreeSearch, CaseIsFoldedAlikeInEveryCodePage) {
    struct Case {
        const char* codePage;
        std::string field;  // bytes in the code page
        std::string text;   // UTF-8
        bool found;
    };
    const std::vector<Case> cases = {
        {"WINDOWS-1252", "Caf\xE9", "CAF\xC3\x89", true},  // É finds é
        {"WINDOWS-1252", "CAF\xC9", "caf\xC3\xA9", true},  // and é finds É
        {"WINDOWS-1252",
         "\x9C"
         "uvre",
         "\xC5\x92UVRE", true},                          // Œ finds œ
        {"WINDOWS-1252", "\xFF", "\xC5\xB8", true},      // Ÿ finds ÿ
        {"WINDOWS-1252", "Cafe", "caf\xC3\xA9", false},  // no accent folding
        {"WINDOWS-1252", "\xE0", "\xC4\x80", false},     // Ā is not in the page
        {"WINDOWS-1251", "\xE4\xEE\xEC", "\xD0\x94\xD0\x9E\xD0\x9C", true},  // ДОМ finds дом
        {"WINDOWS-1250",
         "\xB3\xF3"
         "d\xBF",
         "\xC5\x81\xC3\x93"
         "D\xC5\xBB",
         true},  // ŁÓDŻ
        {"WINDOWS-1253", "\xF3\xEF\xF6\xDF\xE1", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91",
         true},  // ΣΟΦΊΑ finds σοφία
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.text);
        const CodePage page(c.codePage);
        RecordTree tree;
        InsertNode(tree, nullptr, Node(c.field, NodeKind::Root));
        SearchState state;
        const SearchOutcome outcome = SearchTree(state, tree, nullptr, c.text, false, true, page);
        EXPECT_EQ(outcome.result == SearchOutcome::Result::Found, c.found);
    }
}

TEST(TreeSearch, MarkedNotesFollowTheNodeShownAndStayInsideItsText) {
    SearchState state;
    state.m_bFoundInNotes = true;
    state.m_strLastSearch = U"caf\u00E9";
    state.m_nNotesSearchPos = 10;
    // Another node with shorter notes is shown: the range is cut to its text.
    EXPECT_EQ(state.MarkedNotesBytes("abcdefgh"), (NotesRange{6, 8}));
    EXPECT_EQ(state.MarkedNotesBytes("abc"), (NotesRange{3, 3}));
    // Line breaks of every kind count as one place in the pane; CR LF too.
    state.m_nNotesSearchPos = 11;
    EXPECT_EQ(state.MarkedNotesRange("a\r\nb\rc\nCAF\xC9!"), (NotesRange{6, 10}));
    EXPECT_EQ(SearchState::PanePosition("a\r\nb", 2), 2u) << "between CR and LF";
}

TEST(TextMatcher, FindsFromAnOffsetUpToTheLastByte) {
    const TextMatcher matcher(U"AB", CodePage::Default());
    EXPECT_EQ(matcher.Find("xabyAb"), 1u);
    EXPECT_EQ(matcher.Find("xabyAb", 2), 4u);
    EXPECT_EQ(matcher.Find("xabyAb", 5), TextMatcher::npos);
    EXPECT_EQ(matcher.Find("xabyAb", 99), TextMatcher::npos);
    EXPECT_EQ(matcher.Find("a"), TextMatcher::npos);
    // A character that no byte of the code page stands for, in either case, matches nothing.
    const TextMatcher unheld(U"\u0100", CodePage::Default());
    EXPECT_EQ(unheld.Find("\xC0\xE0\x81"), TextMatcher::npos);
}

// The folding table holds Unicode's simple mappings: the C library's own under C.UTF-8.
TEST(LowerCase, AgreesWithTheCLibraryForEveryCharacter) {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no C.UTF-8 locale here";
    int differences = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto expected = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
        if (ToLowerCase(c) != expected && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " lower-cases to U+"
                          << static_cast<unsigned>(ToLowerCase(c)) << ", the C library says U+"
                          << static_cast<unsigned>(expected);
    }
    freelocale(utf8);
    EXPECT_EQ(ToLowerCase(U'\u0130'), U'i');
    EXPECT_EQ(ToLowerCase(U'\u1E9E'), U'\u00DF');
}

}  // namespace
}  // namespace quillock
