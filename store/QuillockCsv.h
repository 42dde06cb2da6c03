// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/ExportOutput.h"
#include "store/ForeignTree.h"
#include "store/RecordTree.h"

namespace quillock {

// This program's comma-separated export: a header row, then one row per record in tree order
// (the root, categories and items), every field quoted as RFC 4180 writes it and line breaks
// kept inside the quotes. "Group" is the path of the record's category from the root, titles
// separated by '/' (a '/' or '\' inside a title written with a '\' before it); "Record" says
// root, category or item; "Field 1".."Field 4" are an item's custom fields, or the names a
// category gives them. Other managers read the columns they know by their names.
class QuillockCsv {
  public:
    static const std::vector<std::string_view>& Header();
    static bool IsHeader(const std::vector<std::string>& header);

    // Reads an export back: every record in its place with every field.
    static void Read(std::string_view text, const std::string& path, ForeignTree& tree);

    // Writes the records of `tree`, whose texts are in `codePage`. With `spreadsheetSafe`, a
    // cell that a spreadsheet program would run as a formula (starting with =, +, -, @, a tab
    // or a CR) gets a leading ', as asked. `formulaCells` counts such cells either way.
    static ExportOutput Write(const RecordTree& tree, const CodePage& codePage,
                              bool spreadsheetSafe, std::size_t* formulaCells = nullptr);
};

}  // namespace quillock
