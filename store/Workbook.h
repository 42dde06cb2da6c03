// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "store/FileSettings.h"

namespace quillock {

// The spreadsheet an export fills, driven call by call: started, given a workbook whose active
// sheet is named, then cell by cell its formats, its text and its comment, and finished. A
// spreadsheet program behind these calls, a file writer, or a test's recorder all take the same
// calls in the same order. Texts are UTF-8. Every call throws ExportError when it fails; after
// that the workbook is abandoned and leaves nothing behind.
class Workbook {
  public:
    // A cell by row, counted from 1, and column, counted from 0 (column A).
    struct Cell {
        std::size_t row = 1;
        int column = 0;

        // The cell's address as a spreadsheet writes it, for columns A to Z: "B1" for row 1,
        // column 1.
        std::string Address() const {
            return static_cast<char>('A' + column) + std::to_string(row);
        }
        bool operator==(const Cell&) const = default;
    };

    virtual ~Workbook() = default;

    // Starts the spreadsheet, not yet shown to anyone.
    virtual void Start() = 0;
    // Adds a workbook with one sheet, which becomes the active one.
    virtual void AddWorkbook() = 0;
    virtual void NameActiveSheet(const std::string& name) = 0;

    virtual void SetBold(Cell cell) = 0;
    virtual void SetItalic(Cell cell) = 0;
    // Colours are 0x00BBGGRR, the layout the password file keeps them in.
    virtual void SetFontColour(Cell cell, ColorRef colour) = 0;
    virtual void SetFillColour(Cell cell, ColorRef colour) = 0;
    // The cell's value, always as text, never read as a number or a formula.
    virtual void SetValue(Cell cell, const std::string& text) = 0;
    virtual void AddComment(Cell cell, const std::string& text) = 0;

    // Hands the finished workbook over: shows it, or puts the file in place.
    virtual void Finish() = 0;
};

}  // namespace quillock
