// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace quillock {

// A failed export to a workbook: what failed, and into which file. The message never holds a
// value from the records, which may be secret; it names a cell at most.
class ExportError : public std::runtime_error {
  public:
    enum class Code {
        BadSheetName,  // the workbook refuses the name of the sheet
        WriteFailed,   // the workbook could not be made, filled or put in place
    };

    // `message` is the whole description, the file's name included.
    ExportError(Code code, std::string path, const std::string& message)
        : std::runtime_error(message), m_code(code), m_path(std::move(path)) {}

    Code code() const noexcept { return m_code; }
    const std::string& path() const noexcept { return m_path; }

  private:
    Code m_code;
    std::string m_path;
};

}  // namespace quillock
