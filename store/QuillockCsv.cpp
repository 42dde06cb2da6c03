// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/QuillockCsv.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "store/CsvTable.h"

namespace quillock {
namespace {

// The column of each field in a row, in Header() order; kColumns is 14, with Field 1 to Field 4
// taking the last four.
enum Column {
    kGroup,
    kTitle,
    kUserName,
    kPassword,
    kNotes,
    kHintQuestion,
    kHintAnswer,
    kType,
    kIcon,
    kRecord,
    kField1,
    kColumns = kField1 + 4
};

constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// Puts a '\' before every '/' and '\' so SplitPath can tell a title's own slashes from separators:
// "a/b" becomes "a\/b".
std::string EscapedTitle(std::string_view title) {
    std::string out;
    for (const char c : title) {
        if (c == '/' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The titles of a path written with EscapedTitle and '/' between them.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> titles;
    // An empty path is the top and has no titles; otherwise there is one title more than unescaped
    // '/', so "a//b" gives an empty middle title.
    if (path.empty())
        return titles;
    titles.emplace_back();
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A '\' takes the next byte as it is, and a '\' at the very end is kept. Example:
        // "Home/a\/b" splits into "Home" and "a/b".
        if (path[i] == '\\' && i + 1 < path.size())
            titles.back() += path[++i];
        else if (path[i] == '/')
            titles.emplace_back();
        else
            titles.back() += path[i];
    }
    return titles;
}

// Only one to four decimal digits are read, so stoi can neither throw nor overflow; "", "-1",
// "12345" and "7a" all give `fallback`.
int IconOf(const std::string& text, int fallback) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoi(text);
}

}  // namespace

const std::vector<std::string_view>& QuillockCsv::Header() {
    static const std::vector<std::string_view> header{
        "Group", "Title", "Username", "Password", "Notes", "Hint Question", "Hint Answer", "Type",
        "Icon",  "Record", "Field 1", "Field 2",   "Field 3", "Field 4"};
    return header;
}

// Exact match, case and count included, unlike PeerCsv::LayoutOf.
bool QuillockCsv::IsHeader(const std::vector<std::string>& header) {
    const auto& names = Header();
    return header.size() == names.size() && std::equal(header.begin(), header.end(), names.begin());
}

void QuillockCsv::Read(std::string_view text, const std::string& path, ForeignTree& tree) {
    std::vector<CsvTable::Row> rows = CsvTable::Parse(text, path);
    // The group each written path stands for; the latest of a path wins, which is the one the
    // rows below it were written under.
    std::unordered_map<std::string, ForeignTree::GroupId> groups{{"", ForeignTree::kTop}};
    // A path not seen yet is made through tree.GroupAt from its split titles and cached, so later
    // rows naming it go under the same group.
    auto groupAt = [&](const std::string& written) {
        const auto it = groups.find(written);
        if (it != groups.end())
            return it->second;
        const ForeignTree::GroupId id = tree.GroupAt(SplitPath(written), path);
        groups[written] = id;
        return id;
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string>& f = rows[i].fields;
        // Short rows are padded with empty fields so every Column index below is in range.
        f.resize(std::max<std::size_t>(f.size(), kColumns));
        const ForeignTree::GroupId parent = groupAt(f[kGroup]);
        // Root and category rows become groups; any other Record value is read as an entry.
        if (f[kRecord] == "root" || f[kRecord] == "category") {
            PasswordNode record;
            // Copied rather than moved: the title is needed again for the path key below.
            record.title = f[kTitle];
            record.userName = std::move(f[kUserName]);
            record.password = std::move(f[kPassword]);
            record.notes = std::move(f[kNotes]);
            record.hintQuestion = std::move(f[kHintQuestion]);
            record.hintAnswer = std::move(f[kHintAnswer]);
            record.type = std::move(f[kType]);
            record.icon = IconOf(f[kIcon], kCategoryIcon);
            for (std::size_t n = 0; n < 4; ++n)
                record.customFields[n] = std::move(f[kField1 + n]);
            const ForeignTree::GroupId id = tree.AddGroup(parent, std::move(record), true, path);
            // Maps the group's own path, built as Write builds it, to the new id so the rows after
            // it land inside; a later group with the same path replaces the entry.
            groups[f[kGroup].empty() ? EscapedTitle(f[kTitle])
                                     : f[kGroup] + "/" + EscapedTitle(f[kTitle])] = id;
        } else {
            ForeignEntry entry;
            entry.title = std::move(f[kTitle]);
            entry.userName = std::move(f[kUserName]);
            entry.password = std::move(f[kPassword]);
            entry.notes = std::move(f[kNotes]);
            entry.hintQuestion = std::move(f[kHintQuestion]);
            entry.hintAnswer = std::move(f[kHintAnswer]);
            entry.type = std::move(f[kType]);
            entry.icon = IconOf(f[kIcon], kItemIcon);
            // The four field names come from the parent category's custom fields; entries at the
            // top get four empty names.
            const auto keys = ForeignTree::CustomFieldKeys(
                parent == ForeignTree::kTop ? std::array<std::string, 4>{}
                                            : tree.record(parent).customFields);
            for (std::size_t n = 0; n < 4; ++n)
                entry.fields.emplace_back(keys[n], std::move(f[kField1 + n]));
            tree.AddEntry(parent, std::move(entry));
        }
        // Every cell, moved-from ones included, is wiped so the file's texts aren't left in the
        // row's buffers.
        for (std::string& field : f)
            WipeString(field);
    }
}

ExportOutput QuillockCsv::Write(const RecordTree& tree, const CodePage& codePage,
                                bool spreadsheetSafe, std::size_t* formulaCells) {
    ExportOutput output;
    std::string& out = output.bytes.mutableStr();
    for (std::size_t i = 0; i < Header().size(); ++i) {
        if (i > 0)
            out += ',';
        CsvTable::AppendQuoted(out, Header()[i]);
    }
    out += "\r\n";
    std::size_t formulas = 0;
    std::string cell;
    std::vector<std::string> groupPaths{""};  // by depth: the path of the records at that depth
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t depth) {
        const PasswordNode& r = node.record();
        // Deeper than an import takes back (a damaged file): left out, and said once per branch.
        if (depth >= ForeignTree::kMaxDepth) {
            // Only the first record past the limit is reported; its descendants lie deeper still
            // and return here silently.
            if (depth == ForeignTree::kMaxDepth)
                output.changed.push_back(codePage.ToUtf8(r.title) + ": lies deeper than " +
                                         std::to_string(ForeignTree::kMaxDepth) +
                                         " levels; left out with everything below it");
            return;
        }
        bool exact = true;
        // Writes one cell: text fields are converted from the code page, others taken as bytes;
        // the buffer is wiped first since it still holds the previous cell.
        auto append = [&](std::string_view bytes, bool text, bool last = false) {
            WipeString(cell);
            if (text)
                codePage.AppendAsUtf8(cell, bytes);
            else
                cell.assign(bytes);
            // U+FFFD in UTF-8; any cell holding it, the Group path included, marks the record as
            // not exact.
            if (cell.find("\xEF\xBF\xBD") != std::string::npos)
                exact = false;
            // Counted whether or not the quote is added; the quote goes before the first byte, so
            // "=1+1" is written as '=1+1.
            if (!cell.empty() && kFormulaStarts.find(cell.front()) != std::string_view::npos) {
                ++formulas;
                if (spreadsheetSafe)
                    cell.insert(0, 1, '\'');
            }
            CsvTable::AppendQuoted(out, cell);
            out += last ? "\r\n" : ",";
        };
        // Drops paths left by a deeper branch. Example: root "Home" at depth 0 pushes "Home"; its
        // child "Web/Mail" at depth 1 writes Group "Home" and pushes "Home/Web\/Mail"; a later
        // depth-0 record trims back to [""].
        groupPaths.resize(depth + 1);
        const std::string& group = groupPaths[depth];
        const char* record = r.kind == NodeKind::Item   ? "item"
                             : r.kind == NodeKind::Root ? "root"
                                                        : "category";
        append(group, false);
        append(r.title, true);
        append(r.userName, true);
        append(r.password, true);
        append(r.notes, true);
        append(r.hintQuestion, true);
        append(r.hintAnswer, true);
        append(r.type, true);
        append(std::to_string(r.icon), false);
        append(record, false);
        for (std::size_t n = 0; n < 4; ++n)
            append(r.customFields[n], true, n == 3);
        // Converted to UTF-8 before escaping, so the Group the children write matches the Title
        // cells of their parents.
        std::string title;
        codePage.AppendAsUtf8(title, r.title);
        groupPaths.push_back(group.empty() ? EscapedTitle(title) : group + "/" + EscapedTitle(title));
        if (!exact) {
            output.changed.push_back((group.empty() ? "" : group + "/") + title +
                                     ": holds bytes the file's code page leaves undefined, "
                                     "written as U+FFFD");
        }
    });
    // Each cell is wiped only when the next replaces it, so the last one is wiped here.
    WipeString(cell);
    if (formulaCells != nullptr)
        *formulaCells = formulas;
    return output;
}

}  // namespace quillock
