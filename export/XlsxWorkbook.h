// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/AtomicFile.h"
#include "store/CodePage.h"
#include "store/ExportError.h"
#include "store/RecordTree.h"
#include "store/Workbook.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace quillock {

// A Workbook that writes an .xlsx file (with libxlsxwriter) where a spreadsheet program would
// have shown a new workbook. The file is written beside its target and put in place only by
// Finish, readable by its owner alone, as it holds passwords in clear; a workbook dropped
// unfinished, or one whose calls failed, leaves nothing on disk.
//
// Finished rows leave memory for libxlsxwriter's temporary files (nameless, in the system's
// temporary directory, gone when the process ends), so memory does not grow with the rows; the
// cells must therefore come row by row, each row's before the next row's. Comments stay in
// memory until Finish.
class XlsxWorkbook final : public Workbook {
  public:
    explicit XlsxWorkbook(std::string path);
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook() override;

    // Creates the temporary file beside the target.
    void Start() override;
    void AddWorkbook() override;
    // Throws ExportError(BadSheetName) for a name a spreadsheet does not take.
    void NameActiveSheet(const std::string& name) override;
    void SetBold(Cell cell) override;
    void SetItalic(Cell cell) override;
    void SetFontColour(Cell cell, ColorRef colour) override;
    void SetFillColour(Cell cell, ColorRef colour) override;
    void SetValue(Cell cell, const std::string& text) override;
    void AddComment(Cell cell, const std::string& text) override;
    // Completes the file and renames it over the target.
    void Finish() override;

    // Why UTF-8 `name` cannot name a sheet; empty when it can.
    static std::string SheetNameProblem(std::string_view name);

    // Writes `tree`, whose texts are in `codePage`, as a workbook at `path`. Returns false,
    // writing nothing, when the tree holds no records. Throws ExportError.
    static bool ExportTree(const RecordTree& tree, const CodePage& codePage,
                           const std::string& path);

  private:
    // Makes `cell` the one being written, writing out the one before.
    void Open(Cell cell);
    // Writes the open cell with its value and format, as far as it has any.
    void WriteOpenCell();
    lxw_format* Format(std::uint64_t key);
    void CheckReady(const char* call) const;
    [[noreturn]] void Fail(ExportError::Code code, const std::string& detail) const;
    void Check(int error, Cell cell) const;

    std::string m_path;
    std::unique_ptr<AtomicFileWriter> m_file;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;

    // The cell the calls are on now: its format so far (see Format) and its value.
    Cell m_cell{0, 0};
    bool m_cellOpen = false;
    std::uint64_t m_formatKey = 0;
    std::string m_value;
    bool m_hasValue = false;
    bool m_written = false;  // written out with the format and value it has now

    // Formats made so far, by key, so each look is made once; the last one used comes first.
    std::unordered_map<std::uint64_t, lxw_format*> m_formats;
    std::uint64_t m_lastKey = 0;
    lxw_format* m_lastFormat = nullptr;
    std::string m_scratch;
};

}  // namespace quillock
