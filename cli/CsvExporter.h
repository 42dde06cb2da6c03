#pragma once

#include <cstddef>

#include "cli/OutputBuffer.h"
#include "cli/TextCodec.h"
#include "store/RecordTree.h"

namespace quillock::cli {

// Writes the items of a file, at any depth and in file order, as the comma-separated text the
// importer reads: title, user name, password, hint question, hint answer and notes, one item per
// line ended by CR LF, with no header and no quoting (the importer knows none). Categories are
// not written: importing the text again gives the same items in one place.
class CsvExporter {
  public:
    // With `spreadsheetSafe`, a cell that a spreadsheet program would run as a formula (one that
    // starts with =, +, -, @, a tab or a CR) gets a leading ' so that it stays text; the cell is
    // then no longer exact, which matters when the text goes to another password manager.
    CsvExporter(const TextCodec& codec, OutputBuffer& out, bool spreadsheetSafe = false)
        : m_codec(codec), m_out(out), m_spreadsheetSafe(spreadsheetSafe) {}

    // Returns how many items were written that cannot be imported back as they are: a comma in
    // one of the first five fields shifts the columns after it, a line break in any field ends
    // the line there, white space at either end of the line is trimmed away, and a byte the code
    // page leaves undefined cannot be stored again.
    std::size_t Write(const RecordTree& tree);

    // How many cells the last Write wrote that a spreadsheet program would run as formulas
    // (made safe, with spreadsheetSafe).
    std::size_t formulaCells() const noexcept { return m_formulaCells; }

  private:
    // Appends one cell's text, made safe when asked.
    void AppendCell(std::string& out, const std::string& text);

    const TextCodec& m_codec;
    OutputBuffer& m_out;
    bool m_spreadsheetSafe;
    std::size_t m_formulaCells = 0;
};

}  // namespace quillock::cli
