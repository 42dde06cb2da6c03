// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "store/Workbook.h"

namespace quillock::testing_support {

// A Workbook that keeps every call, in order, and what each cell ended up with.
class RecordingWorkbook : public Workbook {
  public:
    // Holds the final state of one cell after all calls; a cell that was never touched keeps these
    // defaults.
    struct CellState {
        bool bold = false;
        bool italic = false;
        ColorRef font = 0;
        ColorRef fill = 0;
        std::string value;
        bool hasComment = false;
        std::string comment;
    };

    // Each call as text: "Bold B1", "Font B1 500000", "Value B1 'Title'" and so on.
    std::vector<std::string> calls;
    // operator[] inserts a default entry on first use, so even reading a cell this way creates it.
    std::map<std::string, CellState> cells;  // by address
    // Holds the last name passed to NameActiveSheet.
    std::string sheetName;

    void Start() override { calls.push_back("Start"); }
    void AddWorkbook() override { calls.push_back("AddWorkbook"); }
    void NameActiveSheet(const std::string& name) override {
        sheetName = name;
        calls.push_back("NameActiveSheet '" + name + "'");
    }
    void SetBold(Cell cell) override {
        Log("Bold", cell);
        cells[cell.Address()].bold = true;
    }
    void SetItalic(Cell cell) override {
        Log("Italic", cell);
        cells[cell.Address()].italic = true;
    }
    void SetFontColour(Cell cell, ColorRef colour) override {
        Log("Font", cell, Hex(colour));
        cells[cell.Address()].font = colour;
    }
    void SetFillColour(Cell cell, ColorRef colour) override {
        Log("Fill", cell, Hex(colour));
        cells[cell.Address()].fill = colour;
    }
    void SetValue(Cell cell, const std::string& text) override {
        Log("Value", cell, "'" + text + "'");
        cells[cell.Address()].value = text;
    }
    void AddComment(Cell cell, const std::string& text) override {
        Log("Comment", cell, "'" + text + "'");
        cells[cell.Address()].hasComment = true;
        cells[cell.Address()].comment = text;
    }
    void Finish() override { calls.push_back("Finish"); }

    // The texts of columns A to L of a row.
    std::vector<std::string> Row(std::size_t row) {
        // Cells with no value read as empty strings, because the lookup creates a default
        // CellState for them.
        std::vector<std::string> texts;
        for (int column = 0; column < 12; ++column)
            texts.push_back(cells[Cell{row, column}.Address()].value);
        return texts;
    }

  private:
    // Formats the colour as upper-case hex padded to six digits, so 0xFF becomes "0000FF".
    static std::string Hex(ColorRef colour) {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", colour);
        return text;
    }
    // An empty argument adds nothing, so SetBold logs "Bold B1". SetValue always passes quoted
    // text, so even empty text logs "''".
    void Log(const char* call, Cell cell, const std::string& argument = "") {
        calls.push_back(std::string(call) + " " + cell.Address() +
                        (argument.empty() ? "" : " " + argument));
    }
};

}  // namespace quillock::testing_support
