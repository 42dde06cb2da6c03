// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ExcelExporter.h"

#include <vector>

namespace quillock {
namespace {

// The header row's texts, columns A to L, and the comment of L.
constexpr std::array<std::string_view, ExcelExporter::kColumnCount> kHeaderTexts{
    "",     "Title",          "User Name",      "Password",       "Hint Question",  "Hint Answer",
    "Type", "Custom Field 1", "Custom Field 2", "Custom Field 3", "Custom Field 4", "Notes"};
// The comment put on cell L of the header row. Unlike record texts, it does not go through the
// code page.
constexpr std::string_view kHeaderComment = "Displays Notes as MS Excel Comment";
constexpr std::string_view kCategoryMark = "Category";
constexpr std::string_view kShowNotes = "Show Notes";

// Roots and categories each have their own format; every other kind falls back to the item format.
const ExcelExporter::CellFormat& FormatOf(NodeKind kind) {
    switch (kind) {
        case NodeKind::Root:
            return ExcelExporter::kRootFormat;
        case NodeKind::Category:
            return ExcelExporter::kCategoryFormat;
        default:
            return ExcelExporter::kItemFormat;
    }
}

// Turns every CR LF into a single LF, in place.
void CollapseCrLf(std::string& text) {
    // `out` never passes `in`, so writing in place never overwrites a byte before it is read. A CR
    // is dropped only when an LF follows it: "a\r\nb" becomes "a\nb", and a lone CR stays.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    text.resize(out);
}

}  // namespace

void ExcelExporter::Start() {
    m_workbook.Start();
    m_workbook.AddWorkbook();
}

// A 31-character title gives its first 29 characters, while one of exactly 30 stays whole. The
// result views the caller's text, so that text must outlive it.
std::string_view ExcelExporter::SheetName(std::string_view rootTitle) noexcept {
    return rootTitle.size() > kSheetNameLimit ? rootTitle.substr(0, kSheetNameCut) : rootTitle;
}

void ExcelExporter::AppendText(std::string& out, std::string_view bytes) const {
    m_codePage.AppendAsUtf8(out, bytes);
}

std::size_t ExcelExporter::Export(const RecordTree& tree, std::string_view sheetName) {
    std::string name;
    // The sheet name goes to UTF-8 like every cell text before the workbook sees it.
    AppendText(name, sheetName);
    m_workbook.NameActiveSheet(name);
    // Every Export starts again at row 1, where the first root writes the header.
    m_row = 1;

    // The records of one kind among a run of siblings, from `next` on. A record written is
    // followed by its items, then its categories: two runs over its children, the items' on top
    // of the stack so they come first. A stack of our own keeps any depth safe.
    struct Run {
        const TreeNode* next;
        NodeKind wanted;
    };
    // The first run covers the top-level siblings and writes each root among them, not only the
    // first.
    std::vector<Run> runs{{tree.FirstRoot(), NodeKind::Root}};
    while (!runs.empty()) {
        Run& run = runs.back();
        const TreeNode* node = run.next;
        // Siblings of the other kind are skipped here, since the second run over the same children
        // writes them.
        while (node != nullptr && node->kind() != run.wanted)
            node = node->nextSibling();
        if (node == nullptr) {
            runs.pop_back();
            continue;
        }
        // This must happen before the pushes below, which may move the vector's storage and leave
        // `run` dangling.
        run.next = node->nextSibling();
        WriteRow(node->record());
        ++m_row;
        if (const TreeNode* first = node->firstChild()) {
            runs.push_back({first, NodeKind::Category});
            // The item run is pushed last so it is popped first. Children I1, C1, I2 give rows I1,
            // I2, then C1 and its own subtree.
            runs.push_back({first, NodeKind::Item});
        }
    }
    // m_row stands one past the last row written. Three records leave it at 4, so 3 is returned.
    return m_row - 1;
}

void ExcelExporter::WriteRow(const PasswordNode& record) {
    // These buffers are reused from row to row and AppendText only appends, so they must be
    // emptied first.
    for (std::string& text : m_texts)
        text.clear();
    m_comment.clear();
    // The root's row holds the fixed header texts instead of the root's own field values.
    if (record.kind == NodeKind::Root) {
        for (int column = 0; column < kColumnCount; ++column)
            m_texts[column] = kHeaderTexts[column];
        m_comment = kHeaderComment;
    } else {
        // Categories show their title and the names of their items' custom fields only.
        const bool item = record.kind == NodeKind::Item;
        if (!item)
            m_texts[0] = kCategoryMark;
        AppendText(m_texts[1], record.title);
        if (item) {
            AppendText(m_texts[2], record.userName);
            AppendText(m_texts[3], record.password);
            AppendText(m_texts[4], record.hintQuestion);
            AppendText(m_texts[5], record.hintAnswer);
            AppendText(m_texts[6], record.type);
        }
        // Custom field i goes to column 7 + i, so the first lands in H.
        for (std::size_t i = 0; i < record.customFields.size(); ++i)
            AppendText(m_texts[7 + i], record.customFields[i]);
        if (!record.notes.empty()) {
            m_texts[kNotesColumn] = kShowNotes;
            AppendText(m_comment, record.notes);
            CollapseCrLf(m_comment);
        }
    }

    const CellFormat& format = FormatOf(record.kind);
    for (int column = 0; column < kColumnCount; ++column) {
        const Workbook::Cell cell{m_row, column};
        // Every cell is bold; only a format with italic set, such as the item format, also makes
        // it italic.
        m_workbook.SetBold(cell);
        if (format.italic)
            m_workbook.SetItalic(cell);
        m_workbook.SetFontColour(cell, format.font);
        m_workbook.SetFillColour(cell, format.fill);
        m_workbook.SetValue(cell, m_texts[column]);
        if (column == kNotesColumn && !m_comment.empty())
            m_workbook.AddComment(cell, m_comment);
    }
}

void ExcelExporter::Finish() {
    m_workbook.Finish();
}

bool ExcelExporter::ExportTree(Workbook& workbook, const RecordTree& tree,
                               const CodePage& codePage) {
    const TreeNode* root = tree.FirstRoot();
    // An empty tree returns before Start, so the workbook is never touched.
    if (root == nullptr)
        return false;
    ExcelExporter exporter(workbook, codePage);
    exporter.Start();
    exporter.Export(tree, SheetName(root->record().title));
    exporter.Finish();
    return true;
}

}  // namespace quillock
