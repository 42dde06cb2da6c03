// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/XlsxWorkbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <stdexcept>

#include "store/ExcelExporter.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// A cell's format as one number: the flags below, the font colour in bits 8 to 31 and the fill
// colour in bits 32 to 55 (both 0x00BBGGRR). Zero is the default look, written with no format.
constexpr std::uint64_t kBold = 1;
constexpr std::uint64_t kItalic = 2;
constexpr std::uint64_t kFontColour = 4;
constexpr std::uint64_t kFillColour = 8;
// The shifts and the mask pick one colour out of a key: a font colour 0x00332211 sits in the key
// as 0x332211 << 8, and a fill colour sits as 0x332211 << 32.
constexpr int kFontShift = 8;
constexpr int kFillShift = 32;
constexpr std::uint64_t kColourMask = 0xFFFFFF;

// libxlsxwriter takes colours as 0xRRGGBB, and reads 0 as "no colour", with a value of its own
// for black.
lxw_color_t ToRgb(std::uint64_t colourRef) {
    // Swaps the red and blue bytes: colourRef 0x00332211 gives r 0x11, g 0x22 and b 0x33, so rgb
    // is 0x112233.
    const std::uint32_t r = colourRef & 0xFF;
    const std::uint32_t g = (colourRef >> 8) & 0xFF;
    const std::uint32_t b = (colourRef >> 16) & 0xFF;
    const lxw_color_t rgb = (r << 16) | (g << 8) | b;
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// The characters an XML document cannot hold, which libxlsxwriter passes into comments as they
// are, spelt "_xHHHH_" as spreadsheets write them. Tab and line breaks stay.
void EscapeControlCharacters(std::string& out, const std::string& text) {
    // The output buffer is reused between calls (m_scratch), so it is emptied first.
    out.clear();
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char escaped[8];
            // A byte 0x01 becomes "_x0001_": seven characters plus the terminator fit the
            // eight-byte buffer, and every byte below 0x20 prints as four hex digits.
            std::snprintf(escaped, sizeof escaped, "_x%04X_", u);
            out += escaped;
        } else {
            out += c;
        }
    }
}

// Counts the bytes whose top two bits are not 10, which are the bytes that are not UTF-8
// continuation bytes. A two-byte "é" counts once; invalid sequences are not checked.
std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

// Only the path is kept; nothing touches the disk until Start.
XlsxWorkbook::XlsxWorkbook(std::string path) : m_path(std::move(path)) {}

// m_workbook is set only between AddWorkbook and Finish, and Finish clears it, so the workbook is
// freed here or by workbook_close, never by both.
XlsxWorkbook::~XlsxWorkbook() {
    // Unfinished: nothing is written; the file writer removes the temporary file.
    if (m_workbook != nullptr)
        lxw_workbook_free(m_workbook);
}

// Every failure carries the target path both as a field and inside the message.
void XlsxWorkbook::Fail(ExportError::Code code, const std::string& detail) const {
    throw ExportError(code, m_path, "cannot export to \"" + m_path + "\": " + detail);
}

// libxlsxwriter's error code is turned into its text and tagged with the cell address, so one
// failed cell ends the whole export.
void XlsxWorkbook::Check(int error, Cell cell) const {
    if (error == LXW_NO_ERROR)
        return;
    Fail(ExportError::Code::WriteFailed,
         "cell " + cell.Address() + ": " + lxw_strerror(static_cast<lxw_error>(error)));
}

// A logic_error reports calls made in the wrong order, which callers should tell apart from an
// ExportError about the file.
void XlsxWorkbook::CheckReady(const char* call) const {
    if (m_sheet == nullptr)
        throw std::logic_error(std::string("XlsxWorkbook::") + call + " before NameActiveSheet");
}

// Wrapping StoreError in ExportError lets callers catch a single exception type for every export
// failure.
void XlsxWorkbook::Start() {
    if (m_file)
        throw std::logic_error("XlsxWorkbook::Start called twice");
    try {
        m_file =
            std::make_unique<AtomicFileWriter>(m_path, AtomicFileWriter::Permissions::OwnerOnly);
    } catch (const StoreError& e) {
        throw ExportError(ExportError::Code::WriteFailed, m_path, e.what());
    }
}

// The required order is Start, AddWorkbook, NameActiveSheet, then cell calls and Finish; each step
// checks that the one before it has run.
void XlsxWorkbook::AddWorkbook() {
    if (!m_file || m_workbook != nullptr)
        throw std::logic_error("XlsxWorkbook::AddWorkbook needs Start, once");
    // Rows are written to a temporary file as they are finished rather than kept in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // libxlsxwriter writes to the atomic writer's temporary path, so the target stays untouched
    // until Commit in Finish.
    m_workbook = workbook_new_opt(m_file->temporaryPath().c_str(), &options);
    if (m_workbook == nullptr)
        Fail(ExportError::Code::WriteFailed, "cannot make a workbook: out of memory");
}

// Rules are checked in order and the first one broken wins. The length limit counts characters, so
// a name of LXW_SHEETNAME_MAX accented letters passes even though its byte count is twice that.
std::string XlsxWorkbook::SheetNameProblem(std::string_view name) {
    if (name.empty())
        return "a sheet's name cannot be empty";
    if (Utf8Length(name) > LXW_SHEETNAME_MAX)
        return "a sheet's name can have at most " + std::to_string(LXW_SHEETNAME_MAX) +
               " characters";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return "a sheet's name cannot hold control characters";
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos)
            return "a sheet's name cannot hold any of [ ] : * ? / \\";
    }
    if (name.front() == '\'' || name.back() == '\'')
        return "a sheet's name cannot start or end with an apostrophe";
    // Only ASCII letters are lowered, which is enough to refuse "HISTORY" and "History" alike.
    std::string lower(name);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "history")
        return "\"History\" is a sheet name that spreadsheets keep for themselves";
    return {};
}

void XlsxWorkbook::NameActiveSheet(const std::string& name) {
    if (m_workbook == nullptr || m_sheet != nullptr)
        throw std::logic_error("XlsxWorkbook::NameActiveSheet needs AddWorkbook, once");
    // The name is tested here before libxlsxwriter sees it, so the user gets a message that says
    // why it was refused.
    if (const std::string problem = SheetNameProblem(name); !problem.empty())
        Fail(ExportError::Code::BadSheetName, problem);
    m_sheet = workbook_add_worksheet(m_workbook, name.c_str());
    if (m_sheet == nullptr)
        Fail(ExportError::Code::BadSheetName, "the workbook refuses the sheet's name");
}

void XlsxWorkbook::Open(Cell cell) {
    // Calls that come back to the open cell return early and keep its format and value so far; the
    // range test only runs when the cell changes.
    if (m_cellOpen && cell == m_cell)
        return;
    CheckReady("cell calls");
    // Rows here count from 1 up to LXW_ROW_MAX, and columns count from 0 up to LXW_COL_MAX - 1.
    if (cell.row < 1 || cell.row > LXW_ROW_MAX || cell.column < 0 || cell.column >= LXW_COL_MAX) {
        Fail(ExportError::Code::WriteFailed,
             "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column) +
                 " lies outside a worksheet (" + std::to_string(LXW_ROW_MAX) + " rows, " +
                 std::to_string(LXW_COL_MAX) + " columns)");
    }
    // The cell being left is written only if its latest format or value has not gone out yet.
    if (m_cellOpen && !m_written)
        WriteOpenCell();
    m_cell = cell;
    m_cellOpen = true;
    m_formatKey = 0;
    m_hasValue = false;
    m_written = false;
}

// Key 0 gives no format at all. A run of cells with the same look reuses m_lastFormat without a
// hash lookup; any other key is looked up in the map or made once.
lxw_format* XlsxWorkbook::Format(std::uint64_t key) {
    if (key == 0)
        return nullptr;
    if (key == m_lastKey && m_lastFormat != nullptr)
        return m_lastFormat;
    // The first lookup of a key inserts a null entry that is filled in below. References into an
    // unordered_map stay valid when it grows.
    lxw_format*& format = m_formats[key];
    if (format == nullptr) {
        format = workbook_add_format(m_workbook);
        if (format == nullptr)
            Fail(ExportError::Code::WriteFailed, "cannot make a cell format: out of memory");
        if (key & kBold)
            format_set_bold(format);
        if (key & kItalic)
            format_set_italic(format);
        if (key & kFontColour)
            format_set_font_color(format, ToRgb((key >> kFontShift) & kColourMask));
        if (key & kFillColour) {
            // The fill colour is given a solid pattern so that the background colour shows.
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, ToRgb((key >> kFillShift) & kColourMask));
        }
    }
    m_lastKey = key;
    m_lastFormat = format;
    return format;
}

void XlsxWorkbook::WriteOpenCell() {
    lxw_format* format = Format(m_formatKey);
    // Cell rows count from 1, but libxlsxwriter's rows count from 0.
    const auto row = static_cast<lxw_row_t>(m_cell.row - 1);
    const auto column = static_cast<lxw_col_t>(m_cell.column);
    // Values are always strings: a title such as "=SUM(A1)" or "0012" stays the text it is.
    if (m_hasValue)
        Check(worksheet_write_string(m_sheet, row, column, m_value.c_str(), format), m_cell);
    else if (format != nullptr)
        Check(worksheet_write_blank(m_sheet, row, column, format), m_cell);
    // A cell with neither a value nor a format writes nothing, yet still counts as written.
    m_written = true;
}

void XlsxWorkbook::SetBold(Cell cell) {
    Open(cell);
    // The cell stays written only if it was bold already. Otherwise it must go out again: SetValue
    // followed by SetBold on the same cell rewrites the value in bold when the next cell opens or
    // at Finish.
    m_written = m_written && (m_formatKey & kBold);
    m_formatKey |= kBold;
}

void XlsxWorkbook::SetItalic(Cell cell) {
    Open(cell);
    m_written = m_written && (m_formatKey & kItalic);
    m_formatKey |= kItalic;
}

void XlsxWorkbook::SetFontColour(Cell cell, ColorRef colour) {
    Open(cell);
    // The old font colour bits are cleared, then the flag and the new colour are set. Setting the
    // same colour again yields the same key, so m_written is kept.
    const std::uint64_t key = (m_formatKey & ~(kColourMask << kFontShift)) | kFontColour |
                              (std::uint64_t{colour & kColourMask} << kFontShift);
    m_written = m_written && key == m_formatKey;
    m_formatKey = key;
}

void XlsxWorkbook::SetFillColour(Cell cell, ColorRef colour) {
    Open(cell);
    // Works like SetFontColour, but on bits 32 to 55 and the fill flag.
    const std::uint64_t key = (m_formatKey & ~(kColourMask << kFillShift)) | kFillColour |
                              (std::uint64_t{colour & kColourMask} << kFillShift);
    m_written = m_written && key == m_formatKey;
    m_formatKey = key;
}

void XlsxWorkbook::SetValue(Cell cell, const std::string& text) {
    // The value is written at once with whatever format the cell has so far. Later format calls on
    // the same cell mark it unwritten again, and the value is then written a second time with the
    // new look.
    Open(cell);
    m_value = text;
    m_hasValue = true;
    WriteOpenCell();
}

void XlsxWorkbook::AddComment(Cell cell, const std::string& text) {
    // Open still checks the range and writes out the cell before. The comment goes straight to
    // libxlsxwriter and leaves m_written as it is.
    Open(cell);
    EscapeControlCharacters(m_scratch, text);
    Check(worksheet_write_comment(m_sheet, static_cast<lxw_row_t>(cell.row - 1),
                                  static_cast<lxw_col_t>(cell.column), m_scratch.c_str()),
          cell);
}

void XlsxWorkbook::Finish() {
    if (m_workbook == nullptr)
        throw std::logic_error("XlsxWorkbook::Finish needs AddWorkbook, once");
    // The last cell's pending format or value would be lost without this flush.
    if (m_cellOpen && !m_written)
        WriteOpenCell();
    // The workbook is freed whatever the outcome.
    lxw_workbook* workbook = m_workbook;
    // Both pointers are cleared before the close, so the destructor cannot free the workbook again
    // even when the close fails.
    m_workbook = nullptr;
    m_sheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        Fail(ExportError::Code::WriteFailed, lxw_strerror(error));
    try {
        // The temporary file replaces the target only after libxlsxwriter has closed the file
        // without error.
        m_file->Commit();
    } catch (const StoreError& e) {
        throw ExportError(ExportError::Code::WriteFailed, m_path, e.what());
    }
}

bool XlsxWorkbook::ExportTree(const RecordTree& tree, const CodePage& codePage,
                              const std::string& path) {
    // An empty tree returns before any workbook or file exists.
    if (tree.Empty())
        return false;
    // If ExcelExporter throws, this local workbook's destructor frees libxlsxwriter's state, and
    // the target is never committed.
    XlsxWorkbook workbook(path);
    return ExcelExporter::ExportTree(workbook, tree, codePage);
}

}  // namespace quillock
