// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

// Comma-separated text as RFC 4180 writes it: fields may be quoted, a quote inside a quoted
// field is doubled, and quoted fields may hold commas and raw line breaks. Lines end at CR LF or
// LF. Used for every layout that starts with a header row; the header-less layout of this
// program's own import has no quoting and keeps its own reader.
class CsvTable {
  public:
    struct Row {
        std::size_t line = 0;  // 1-based line on which the row starts
        std::vector<std::string> fields;
    };

    // The most fields a row may have; a row with more is refused, so hostile text cannot make
    // a row of millions of empty fields.
    static constexpr std::size_t kMaxFields = 1000;

    // Splits `text` (UTF-8, without a byte-order mark) into rows; blank lines are left out.
    // Throws StoreError (BadFormat, naming the line and `path`) on a quote that is never closed or
    // text after a closing quote.
    static std::vector<Row> Parse(std::string_view text, const std::string& path);

    // The first row alone, parsed the same way; empty when it cannot be parsed. For detection.
    static std::vector<std::string> HeaderOf(std::string_view text);

    // Appends `field` quoted (always), with its quotes doubled.
    static void AppendQuoted(std::string& out, std::string_view field);
};

}  // namespace quillock
