// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/CodePage.h"
#include "store/PasswordNode.h"
#include "store/RecordTree.h"
#include "store/Workbook.h"

namespace quillock {

// Copies a record tree into a workbook, one row per record, through the calls of Workbook.
//
// Row 1 is the header, made from the root; then come the root's items, then each category
// followed by its own items and then its own subcategories, at any depth. Columns A to L hold
// the texts of a row ("Category" in A on category rows, the title in B, the other fields after
// it, "Show Notes" in L when there are notes) and L carries the notes as its comment. Each
// record kind has its own cell format. Texts go from the file's code page to UTF-8.
//
// One exporter serves one export: Start, Export, Finish, or ExportTree for all three. A call
// that fails throws ExportError and the workbook is then to be dropped unfinished.
class ExcelExporter {
  public:
    // What the user is shown when an export fails.
    static constexpr const char* kFailureMessage =
        "There was a problem exporting the document to MS Excel\n"
        "Please contact support@quillock.example for further queries.";

    // Columns A to L receive cells; L also carries the comment.
    static constexpr int kColumnCount = 12;
    static constexpr int kNotesColumn = 11;
    // A root title longer than kSheetNameLimit characters is cut to kSheetNameCut for the
    // sheet's name.
    static constexpr std::size_t kSheetNameLimit = 30;
    static constexpr std::size_t kSheetNameCut = 29;

    // Cell formats by record kind; colours are 0x00BBGGRR.
    struct CellFormat {
        bool italic;
        ColorRef font;
        ColorRef fill;
    };
    static constexpr CellFormat kRootFormat{false, 0x500000, 0xC0C0C0};
    static constexpr CellFormat kCategoryFormat{false, 0x000000, 0x99FFFF};
    static constexpr CellFormat kItemFormat{true, 0x000000, 0xFFFFFF};

    // `codePage` is the one the records' texts are in; both must outlive the exporter.
    explicit ExcelExporter(Workbook& workbook, const CodePage& codePage = CodePage::Default())
        : m_workbook(workbook), m_codePage(codePage) {}
    ExcelExporter(const ExcelExporter&) = delete;
    ExcelExporter& operator=(const ExcelExporter&) = delete;

    // Starts the workbook and adds the workbook that the rows go to.
    void Start();
    // Names the active sheet `sheetName` (in the records' code page) and writes every row of
    // `tree`. Returns the number of rows written.
    std::size_t Export(const RecordTree& tree, std::string_view sheetName);
    // Hands the finished workbook over.
    void Finish();

    // The sheet name for a root's title: the title, cut to its first kSheetNameCut characters
    // when it is longer than kSheetNameLimit.
    static std::string_view SheetName(std::string_view rootTitle) noexcept;

    // The whole export: Start, Export named after the first root's title, Finish. Returns false,
    // calling nothing, when the tree holds no records.
    static bool ExportTree(Workbook& workbook, const RecordTree& tree, const CodePage& codePage);

  private:
    // Fills m_texts and m_comment for `record` and writes them at m_row.
    void WriteRow(const PasswordNode& record);
    void AppendText(std::string& out, std::string_view bytes) const;

    Workbook& m_workbook;
    const CodePage& m_codePage;
    std::size_t m_row = 1;
    std::array<std::string, kColumnCount> m_texts;
    std::string m_comment;
};

}  // namespace quillock
