// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingWorkbook.h"
#include "store/CodePage.h"
#include "store/ExcelExporter.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"

namespace quillock {
namespace {

using testing_support::RecordingWorkbook;

// Sets only the title, kind and notes; every other field keeps its default.
PasswordNode Node(const std::string& title, NodeKind kind, const std::string& notes = "") {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.notes = notes;
    return r;
}

// The recorded calls with those on one cell joined into one line: "Bold B1; Font B1 ...".
std::vector<std::string> CallsByCell(const std::vector<std::string>& calls) {
    // Each recorded call either starts a new line or is appended to the previous one.
    std::vector<std::string> lines;
    std::string lastCell;
    for (const std::string& call : calls) {
        // The verb is the text before the first space, e.g. "Bold" in "Bold A1". A call with no
        // space, such as "Start", is taken whole because find returns npos.
        const std::string verb = call.substr(0, call.find(' '));
        // Only these six verbs carry a cell name as their second word.
        const bool onCell = verb == "Bold" || verb == "Italic" || verb == "Font" ||
                            verb == "Fill" || verb == "Value" || verb == "Comment";
        // For "Font A1 500000" the verb ends at 4, the cell starts at 5 and the next space is at
        // 7, giving "A1". For "Bold A1" there is no second space, npos makes the length huge, and
        // substr takes the rest, which is again "A1".
        const std::string cell =
            onCell ? call.substr(verb.size() + 1, call.find(' ', verb.size() + 1) - verb.size() - 1)
                   : "";
        // Only consecutive calls on the same cell are joined. A non-cell call gets an empty cell
        // and is never joined.
        if (onCell && cell == lastCell)
            lines.back() += "; " + call;
        else
            lines.push_back(call);
        // Updated on every call, so a call on another cell, or a non-cell call, ends the current
        // line.
        lastCell = cell;
    }
    return lines;
}

// Twelve columns, A through L. Column A has an empty header and holds the record's kind marker in
// data rows.
const std::vector<std::string> kHeaderRow{
    "",     "Title",          "User Name",      "Password",       "Hint Question",  "Hint Answer",
    "Type", "Custom Field 1", "Custom Field 2", "Custom Field 3", "Custom Field 4", "Notes"};

// The root names its first custom field "Account", yet the expected header H1 still reads "Custom
// Field 1". The root's labels do not replace the fixed headers.
TEST(ExcelExporter, CallsInOrderForOneSmallTree) {
    RecordTree tree;
    // These root notes are set only to show that no comment is written for the root.
    PasswordNode root = Node("R", NodeKind::Root, "root notes are not written");
    root.customFields = {"Account", "", "", ""};
    TreeNode* r = InsertNode(tree, nullptr, root);
    // The CR LF pair in the notes is expected to come out in the comment as a lone LF.
    PasswordNode item = Node("I", NodeKind::Item, "n1\r\nn2");
    item.userName = "u";
    item.password = "p";
    item.hintQuestion = "q";
    item.hintAnswer = "a";
    item.type = "t";
    item.customFields = {"c1", "", "", "c4"};
    InsertNode(tree, r, item);

    RecordingWorkbook workbook;
    ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    // Each cell gets its format calls before its value, in the order Bold, then Italic for items,
    // then Font, Fill and Value, with any comment last. Empty values such as I2 and J2 are still
    // written. The notes cell shows "Show Notes" and carries the text as a comment.
    EXPECT_EQ(CallsByCell(workbook.calls),
              (std::vector<std::string>{
                  "Start",
                  "AddWorkbook",
                  "NameActiveSheet 'R'",
                  "Bold A1; Font A1 500000; Fill A1 C0C0C0; Value A1 ''",
                  "Bold B1; Font B1 500000; Fill B1 C0C0C0; Value B1 'Title'",
                  "Bold C1; Font C1 500000; Fill C1 C0C0C0; Value C1 'User Name'",
                  "Bold D1; Font D1 500000; Fill D1 C0C0C0; Value D1 'Password'",
                  "Bold E1; Font E1 500000; Fill E1 C0C0C0; Value E1 'Hint Question'",
                  "Bold F1; Font F1 500000; Fill F1 C0C0C0; Value F1 'Hint Answer'",
                  "Bold G1; Font G1 500000; Fill G1 C0C0C0; Value G1 'Type'",
                  "Bold H1; Font H1 500000; Fill H1 C0C0C0; Value H1 'Custom Field 1'",
                  "Bold I1; Font I1 500000; Fill I1 C0C0C0; Value I1 'Custom Field 2'",
                  "Bold J1; Font J1 500000; Fill J1 C0C0C0; Value J1 'Custom Field 3'",
                  "Bold K1; Font K1 500000; Fill K1 C0C0C0; Value K1 'Custom Field 4'",
                  "Bold L1; Font L1 500000; Fill L1 C0C0C0; Value L1 'Notes'; "
                  "Comment L1 'Displays Notes as MS Excel Comment'",
                  "Bold A2; Italic A2; Font A2 000000; Fill A2 FFFFFF; Value A2 ''",
                  "Bold B2; Italic B2; Font B2 000000; Fill B2 FFFFFF; Value B2 'I'",
                  "Bold C2; Italic C2; Font C2 000000; Fill C2 FFFFFF; Value C2 'u'",
                  "Bold D2; Italic D2; Font D2 000000; Fill D2 FFFFFF; Value D2 'p'",
                  "Bold E2; Italic E2; Font E2 000000; Fill E2 FFFFFF; Value E2 'q'",
                  "Bold F2; Italic F2; Font F2 000000; Fill F2 FFFFFF; Value F2 'a'",
                  "Bold G2; Italic G2; Font G2 000000; Fill G2 FFFFFF; Value G2 't'",
                  "Bold H2; Italic H2; Font H2 000000; Fill H2 FFFFFF; Value H2 'c1'",
                  "Bold I2; Italic I2; Font I2 000000; Fill I2 FFFFFF; Value I2 ''",
                  "Bold J2; Italic J2; Font J2 000000; Fill J2 FFFFFF; Value J2 ''",
                  "Bold K2; Italic K2; Font K2 000000; Fill K2 FFFFFF; Value K2 'c4'",
                  "Bold L2; Italic L2; Font L2 000000; Fill L2 FFFFFF; Value L2 'Show Notes'; "
                  "Comment L2 'n1\nn2'",
                  "Finish",
              }));
}

// Root { Web { Mail, Bank }, Solo }: the item directly under the root comes first although it
// is last in the tree.
TEST(ExcelExporter, RootItemsComeBeforeEveryCategory) {
    RecordTree tree;
    TreeNode* r = InsertNode(tree, nullptr, Node("Root", NodeKind::Root));
    PasswordNode web = Node("Web", NodeKind::Category);
    // A category's own custom fields fill columns H to K of its row, as row 3 expects.
    web.customFields = {"Account", "", "PIN", ""};
    TreeNode* webNode = InsertNode(tree, r, web);
    PasswordNode mail = Node("Mail", NodeKind::Item);
    mail.userName = "me";
    mail.password = "pw";
    mail.customFields = {"acct-1", "", "1234", ""};
    InsertNode(tree, webNode, mail);
    InsertNode(tree, webNode, Node("Bank", NodeKind::Item));
    // Solo is inserted after Web, yet it is expected in row 2, ahead of the category.
    InsertNode(tree, r, Node("Solo", NodeKind::Item));

    RecordingWorkbook workbook;
    ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    using Row = std::vector<std::string>;
    EXPECT_EQ(workbook.Row(1), kHeaderRow);
    EXPECT_EQ(workbook.Row(2), (Row{"", "Solo", "", "", "", "", "", "", "", "", "", ""}));
    // A category row is marked "Category" in column A; item rows leave column A empty.
    EXPECT_EQ(workbook.Row(3),
              (Row{"Category", "Web", "", "", "", "", "", "Account", "", "PIN", "", ""}));
    EXPECT_EQ(workbook.Row(4),
              (Row{"", "Mail", "me", "pw", "", "", "", "acct-1", "", "1234", "", ""}));
    EXPECT_EQ(workbook.Row(5), (Row{"", "Bank", "", "", "", "", "", "", "", "", "", ""}));
    // With no cell in A6, the export wrote exactly five rows: the header and four records.
    EXPECT_EQ(workbook.cells.count("A6"), 0u);

    // Every cell of a row carries its kind's format, empty ones included.
    for (const char* column : {"A", "L"}) {
        // Builds names such as "A3" from the column letter and the row number.
        const auto cell = [&](int row) { return workbook.cells[column + std::to_string(row)]; };
        // Checking A and L covers the first and last columns. The header is bold on C0C0C0, an
        // item is bold italic on FFFFFF, and a category is bold, not italic, with font 0 on
        // 99FFFF.
        EXPECT_TRUE(cell(1).bold && !cell(1).italic);
        EXPECT_EQ(cell(1).fill, 0xC0C0C0u);
        EXPECT_TRUE(cell(2).bold && cell(2).italic);
        EXPECT_EQ(cell(2).fill, 0xFFFFFFu);
        EXPECT_TRUE(cell(3).bold && !cell(3).italic);
        EXPECT_EQ(cell(3).font, 0u);
        EXPECT_EQ(cell(3).fill, 0x99FFFFu);
    }
}

// Each category is followed by its own items, then its subcategories, at every depth. Records
// of a kind that does not belong where they are are left out with everything below them.
TEST(ExcelExporter, ItemsBeforeSubcategoriesAtEveryDepth) {
    // The tree is R { C1 { S1 { X }, I1 }, I0, C2 { odd { below odd } } }. S1 is inserted before
    // I1, so the expected order shows items are sorted ahead of subcategories rather than kept in
    // tree order.
    RecordTree tree;
    TreeNode* r = InsertNode(tree, nullptr, Node("R", NodeKind::Root));
    TreeNode* c1 = InsertNode(tree, r, Node("C1", NodeKind::Category));
    TreeNode* s1 = InsertNode(tree, c1, Node("S1", NodeKind::Category));
    InsertNode(tree, s1, Node("X", NodeKind::Item));
    InsertNode(tree, c1, Node("I1", NodeKind::Item));
    InsertNode(tree, r, Node("I0", NodeKind::Item));
    TreeNode* c2 = InsertNode(tree, r, Node("C2", NodeKind::Category));
    // A Root-kind record under a category is one of the misplaced kinds. Neither it nor "below
    // odd" should reach the sheet, while C2 itself still gets its row.
    TreeNode* odd = InsertNode(tree, c2, Node("odd", NodeKind::Root));
    InsertNode(tree, odd, Node("below odd", NodeKind::Item));

    RecordingWorkbook workbook;
    ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    std::vector<std::string> titles;
    // Reads titles down column B from row 2 and stops at the first row with no B cell.
    for (std::size_t row = 2; workbook.cells.count("B" + std::to_string(row)); ++row)
        titles.push_back(workbook.cells["B" + std::to_string(row)].value);
    EXPECT_EQ(titles, (std::vector<std::string>{"I0", "C1", "I1", "S1", "X", "C2"}));
}

TEST(ExcelExporter, NotesBecomeCommentsOnColumnL) {
    RecordTree tree;
    TreeNode* r = InsertNode(tree, nullptr, Node("R", NodeKind::Root));
    // Empty notes give an empty L value and no comment at all.
    InsertNode(tree, r, Node("none", NodeKind::Item, ""));
    InsertNode(tree, r, Node("two lines", NodeKind::Item, "one\r\ntwo"));
    // Only CR LF pairs become LF. The lone CR after "a" and the lone LF after "b" are kept, so
    // "a\rb\nc\r\n\r\n" becomes "a\rb\nc\n\n".
    InsertNode(tree, r, Node("odd breaks", NodeKind::Item, "a\rb\nc\r\n\r\n"));
    // A category's notes get a comment too, in L5, after the three items; the root's notes never
    // do.
    InsertNode(tree, r, Node("category", NodeKind::Category, "x\r\ny"));

    RecordingWorkbook workbook;
    ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    struct Expected {
        const char* cell;
        const char* value;
        bool hasComment;
        const char* comment;
    };
    for (const Expected& e : {
             Expected{"L1", "Notes", true, "Displays Notes as MS Excel Comment"},
             Expected{"L2", "", false, ""},
             Expected{"L3", "Show Notes", true, "one\ntwo"},
             Expected{"L4", "Show Notes", true, "a\rb\nc\n\n"},
             Expected{"L5", "Show Notes", true, "x\ny"},
         }) {
        const RecordingWorkbook::CellState& cell = workbook.cells[e.cell];
        EXPECT_EQ(cell.value, e.value) << e.cell;
        EXPECT_EQ(cell.hasComment, e.hasComment) << e.cell;
        EXPECT_EQ(cell.comment, e.comment) << e.cell;
    }
}

TEST(ExcelExporter, SheetNameIsTheRootTitleCutWhenLongerThanThirty) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    struct Case {
        std::size_t length;
        std::size_t named;
    };
    // The cases are 29 to 29, 30 to 30, 31 to 29 and 36 to 29. A title of up to 30 characters is
    // kept whole, and anything longer is cut to 29, not 30.
    for (const Case c : {Case{29, 29}, Case{30, 30}, Case{31, 29}, Case{36, 29}}) {
        RecordTree tree;
        InsertNode(tree, nullptr, Node(letters.substr(0, c.length), NodeKind::Root));
        RecordingWorkbook workbook;
        ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
        EXPECT_EQ(workbook.sheetName, letters.substr(0, c.named)) << c.length;
    }
}

TEST(ExcelExporter, TextsAreConvertedFromTheCodePage) {
    RecordTree tree;
    // 30 characters in Windows-1252, more bytes in UTF-8: the cut counts characters.
    TreeNode* r = InsertNode(tree, nullptr, Node(std::string(29, 'x') + "\xE9", NodeKind::Root));
    // The password is checked in column D and the notes in the comment on L2. All three texts hold
    // bytes above 0x7F that must be converted, not copied.
    PasswordNode item = Node("Caf\xE9", NodeKind::Item, "\x80 1");
    item.password = "\x80\xE4";
    InsertNode(tree, r, item);

    RecordingWorkbook workbook;
    ASSERT_TRUE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    // The 30 characters are kept whole by the rule of the previous test, even though their UTF-8
    // form is longer than 30 bytes.
    EXPECT_EQ(workbook.sheetName, std::string(29, 'x') + "\u00E9");
    EXPECT_EQ(workbook.cells["B2"].value, "Caf\u00E9");
    EXPECT_EQ(workbook.cells["D2"].value, "\u20AC\u00E4");
    EXPECT_EQ(workbook.cells["L2"].comment, "\u20AC 1");
}

TEST(ExcelExporter, EmptyTreeExportsNothing) {
    RecordTree tree;
    RecordingWorkbook workbook;
    // An empty tree makes ExportTree return false before any workbook call, not even Start.
    EXPECT_FALSE(ExcelExporter::ExportTree(workbook, tree, CodePage::Default()));
    EXPECT_TRUE(workbook.calls.empty());
}

// A damaged file may nest records as deep as it likes; the export keeps a stack of its own.
TEST(ExcelExporter, NestingAHundredThousandDeep) {
    // Ignores every call except SetValue, whose cell it keeps, so the test can check where the
    // last value landed.
    struct Discard : Workbook {
        void Start() override {}
        void AddWorkbook() override {}
        void NameActiveSheet(const std::string&) override {}
        void SetBold(Cell) override {}
        void SetItalic(Cell) override {}
        void SetFontColour(Cell, ColorRef) override {}
        void SetFillColour(Cell, ColorRef) override {}
        void SetValue(Cell cell, const std::string&) override { last = cell; }
        void AddComment(Cell, const std::string&) override {}
        void Finish() override {}
        Cell last;
    };
    constexpr std::size_t kDepth = 100000;
    RecordTree tree;
    TreeNode* node = InsertNode(tree, nullptr, Node("R", NodeKind::Root));
    // The root plus 99,999 categories, each nested under the one before, gives kDepth levels.
    for (std::size_t i = 1; i < kDepth; ++i)
        node = InsertNode(tree, node, Node("c", NodeKind::Category));

    Discard workbook;
    // This uses the exporter directly with a sheet name, rather than ExportTree.
    ExcelExporter exporter(workbook);
    // The returned count equals kDepth, matching one header row plus 99,999 category rows.
    EXPECT_EQ(exporter.Export(tree, "R"), kDepth);
    // The last value written is in row kDepth, column 11.
    EXPECT_EQ(workbook.last, (Workbook::Cell{kDepth, 11}));
}

}  // namespace
}  // namespace quillock
