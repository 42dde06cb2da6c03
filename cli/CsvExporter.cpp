#include "cli/CsvExporter.h"

#include <algorithm>
#include <string_view>

namespace quillock::cli {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
// What a byte the code page leaves undefined becomes in UTF-8; the importer cannot store it.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// True when importing `line` would not give back the item it was written from: the importer
// trims white space off both ends of a line, ends lines at LF, and splits the first five columns
// at every comma.
bool ImportsDifferently(std::string_view line, std::size_t notesStart) {
    if (line.find('\n') != std::string_view::npos)
        return true;
    if (std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(notesStart), ',') != 5)
        return true;
    if (!line.empty() && (kWhiteSpace.find(line.front()) != std::string_view::npos ||
                          kWhiteSpace.find(line.back()) != std::string_view::npos))
        return true;
    return line.find(kReplacementCharacter) != std::string_view::npos;
}

// The first characters that make a spreadsheet program take a cell for a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

}  // namespace

void CsvExporter::AppendCell(std::string& out, const std::string& text) {
    const std::size_t start = out.size();
    m_codec.AppendUtf8(out, text);
    if (out.size() == start || kFormulaStarts.find(out[start]) == std::string_view::npos)
        return;
    ++m_formulaCells;
    if (m_spreadsheetSafe)
        out.insert(start, 1, '\'');
}

std::size_t CsvExporter::Write(const RecordTree& tree) {
    std::size_t damaged = 0;
    m_formulaCells = 0;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (node.kind() != NodeKind::Item)
            return;
        const PasswordNode& r = node.record();
        std::string& out = m_out.text();
        const std::size_t lineStart = out.size();
        for (const std::string* text :
             {&r.title, &r.userName, &r.password, &r.hintQuestion, &r.hintAnswer}) {
            AppendCell(out, *text);
            out += ',';
        }
        // The notes come last and take the rest of the line, commas and all.
        const std::size_t notesStart = out.size() - lineStart;
        AppendCell(out, r.notes);
        if (ImportsDifferently(std::string_view(out).substr(lineStart), notesStart))
            ++damaged;
        out += "\r\n";
        m_out.Collected();
    });
    return damaged;
}

}  // namespace quillock::cli
