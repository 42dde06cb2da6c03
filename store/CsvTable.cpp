// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CsvTable.h"

#include "store/StoreError.h"

namespace quillock {
namespace {

// Reads one row starting at `pos`; returns false when the text is malformed (then `error` says
// how). `line` counts the lines passed, including those inside quoted fields.
bool ReadRow(std::string_view text, std::size_t& pos, std::size_t& line, CsvTable::Row& row,
             std::string& error) {
    // A row always starts with one empty field. An empty line therefore gives one empty field,
    // which Blank then drops.
    row.fields.clear();
    row.fields.emplace_back();
    for (;;) {
        std::string& field = row.fields.back();
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            // Each pass takes the text up to the next quote. A doubled quote adds one literal
            // quote and goes on, so "b""c" reads as b"c.
            for (;;) {
                const std::size_t quote = text.find('"', pos);
                if (quote == std::string_view::npos) {
                    error = "a quoted field is never closed";
                    return false;
                }
                const std::string_view piece = text.substr(pos, quote - pos);
                // Line breaks inside a quoted field still advance the counter, so later rows
                // report the line they really start on.
                for (const char c : piece)
                    line += c == '\n';
                field.append(piece);
                pos = quote + 1;
                if (pos < text.size() && text[pos] == '"') {
                    field += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            // After a closing quote, only a comma, an LF, a CR LF, a CR that ends the text, or the
            // end of the text may follow.
            if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' &&
                !(text[pos] == '\r' && (pos + 1 == text.size() || text[pos + 1] == '\n'))) {
                error = "text follows a closing quote";
                return false;
            }
        } else {
            // An unquoted field ends at a comma or an LF; any quotes inside it are kept as they
            // are.
            const std::size_t end = text.find_first_of(",\n", pos);
            std::string_view piece = text.substr(pos, end == std::string_view::npos ? end : end - pos);
            // A CR is dropped only before a line break or at the end of the text. A CR in a field
            // that a comma ends is kept.
            if (end == std::string_view::npos || text[end] == '\n') {
                if (!piece.empty() && piece.back() == '\r')
                    piece.remove_suffix(1);
            }
            field.append(piece);
            pos = end == std::string_view::npos ? text.size() : end;
        }
        if (pos >= text.size())
            return true;
        if (text[pos] == ',') {
            ++pos;
            // This check runs before each new field is added, so a row holds at most kMaxFields
            // fields: the comma that would start field 1001 fails.
            if (row.fields.size() >= CsvTable::kMaxFields) {
                error = "a row has more than " + std::to_string(CsvTable::kMaxFields) + " fields";
                return false;
            }
            row.fields.emplace_back();
            continue;
        }
        if (text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
            ++line;
        }
        return true;
    }
}

// A line holding only spaces and tabs also counts as blank.
bool Blank(const CsvTable::Row& row) {
    return row.fields.size() == 1 && row.fields[0].find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

std::vector<CsvTable::Row> CsvTable::Parse(std::string_view text, const std::string& path) {
    std::vector<Row> rows;
    std::size_t pos = 0;
    std::size_t line = 1;
    std::string error;
    while (pos < text.size()) {
        Row row;
        // The start line is taken before ReadRow moves `line` past any quoted line breaks, so an
        // error names the line where the row began.
        row.line = line;
        if (!ReadRow(text, pos, line, row, error))
            throw StoreError(StoreError::Code::BadFormat, path,
                             "line " + std::to_string(row.line) + ": " + error);
        if (!Blank(row))
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> CsvTable::HeaderOf(std::string_view text) {
    Row row;
    std::size_t pos = 0;
    std::size_t line = 1;
    std::string error;
    // A header is short; a first line of megabytes is no header.
    const std::size_t end = text.find('\n');
    // A first line of 30 bytes is cut at its LF and parsed alone. A text of 4096 bytes or more
    // with no LF in its first 4096 gives no header. A shorter text with no LF is parsed whole.
    if (end != std::string_view::npos && end < 4096)
        text = text.substr(0, end + 1);
    else if (text.size() >= 4096)
        return {};
    if (!ReadRow(text, pos, line, row, error))
        return {};
    return row.fields;
}

// say "hi" becomes "say ""hi""", which ReadRow reads back unchanged.
void CsvTable::AppendQuoted(std::string& out, std::string_view field) {
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace quillock
