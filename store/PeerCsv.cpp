// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PeerCsv.h"

#include <algorithm>
#include <cctype>

#include "store/CsvTable.h"
#include "store/TotpField.h"

namespace quillock {
namespace {

// Recognises CSV exports of four password managers by their exact header row and turns each data
// row into a ForeignEntry in a ForeignTree. LayoutOf compares a parsed header with each layout's
// column list from HeaderOf. Read parses the whole text with CsvTable, skips the header row and
// maps columns by fixed position for the chosen layout. It then wipes the row's cells and adds the
// entry under its group. Dropped rows are counted and reported after the loop through NoteLoss.
const std::vector<std::string_view>& HeaderOf(PeerCsv::Layout layout) {
    static const std::vector<std::string_view> keePassXc{
        "Group", "Title", "Username", "Password", "URL", "Notes", "TOTP", "Icon", "Last Modified",
        "Created"};
    static const std::vector<std::string_view> bitwarden{
        "folder", "favorite", "type", "name", "notes", "fields", "reprompt", "login_uri",
        "login_username", "login_password", "login_totp"};
    static const std::vector<std::string_view> chrome{"name", "url", "username", "password",
                                                      "note"};
    static const std::vector<std::string_view> onePassword{
        "Title", "Url", "Username", "Password", "OTPAuth", "Favorite", "Archived", "Tags", "Notes"};
    switch (layout) {
        case PeerCsv::Layout::KeePassXc: return keePassXc;
        case PeerCsv::Layout::Bitwarden: return bitwarden;
        case PeerCsv::Layout::Chrome: return chrome;
        case PeerCsv::Layout::OnePassword: return onePassword;
    }
    // Reached only for a value outside the four enumerators; Chrome's five columns are then used.
    return chrome;
}

// Only `a`, the header cell, is trimmed of spaces and tabs, and letters are folded byte by byte,
// so " Title " matches "title".
bool SameName(std::string_view a, std::string_view b) {
    while (!a.empty() && (a.front() == ' ' || a.front() == '\t'))
        a.remove_prefix(1);
    while (!a.empty() && (a.back() == ' ' || a.back() == '\t'))
        a.remove_suffix(1);
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Always returns at least one part: "a,,b" split on ',' gives "a", "" and "b", and empty text
// gives one empty string.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A group path of titles separated by '/', empty steps left out.
std::vector<std::string> PathOf(std::string_view text) {
    std::vector<std::string> path = Split(text, '/');
    // For example, "/Root//Mail/" becomes "Root" and "Mail".
    path.erase(std::remove(path.begin(), path.end(), std::string()), path.end());
    return path;
}

// Only non-empty URLs are numbered, so {"", "a", "b"} gives "URL" = a and "URL 2" = b.
void AddUrls(ForeignEntry& entry, const std::vector<std::string>& urls) {
    std::size_t n = 0;
    for (const std::string& url : urls) {
        if (url.empty())
            continue;
        ++n;
        entry.fields.emplace_back(n == 1 ? "URL" : "URL " + std::to_string(n), url);
    }
}

}  // namespace

// Returns the first layout whose column count and every name match; a header with an extra,
// missing or reordered column matches none.
std::optional<PeerCsv::Layout> PeerCsv::LayoutOf(const std::vector<std::string>& header) {
    for (const Layout layout :
         {Layout::KeePassXc, Layout::Bitwarden, Layout::Chrome, Layout::OnePassword}) {
        const auto& names = HeaderOf(layout);
        if (header.size() == names.size() &&
            std::equal(header.begin(), header.end(), names.begin(), SameName))
            return layout;
    }
    return std::nullopt;
}

void PeerCsv::Read(Layout layout, std::string_view text, const std::string& path,
                   ForeignTree& tree) {
    // Row 0 is the header that LayoutOf matched, so entries start at index 1, and a table holding
    // only a header adds nothing.
    std::vector<CsvTable::Row> rows = CsvTable::Parse(text, path);
    const std::size_t columns = HeaderOf(layout).size();
    std::size_t recycled = 0;
    std::size_t otherTypes = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::vector<std::string>& f = rows[i].fields;
        // A short row is taken as far as it goes.
        f.resize(std::max(f.size(), columns));
        const std::string& where = path;
        ForeignEntry entry;
        ForeignTree::GroupId group = ForeignTree::kTop;
        switch (layout) {
            case Layout::KeePassXc: {
                // Only the path's second step is compared, so "Root/Recycle Bin/Old" is skipped,
                // while a top-level "Recycle Bin" is kept.
                std::vector<std::string> groups = PathOf(f[0]);
                // KeePassXC exports its recycle bin like any other group.
                if (groups.size() >= 2 && groups[1] == "Recycle Bin") {
                    ++recycled;
                    continue;
                }
                group = tree.GroupAt(groups, where);
                entry.title = std::move(f[1]);
                entry.userName = std::move(f[2]);
                entry.password = std::move(f[3]);
                AddUrls(entry, {f[4]});
                entry.notes = std::move(f[5]);
                // The TOTP field is added even when its cell is empty.
                entry.fields.emplace_back(TotpField::kFieldName, std::move(f[6]));
                break;
            }
            case Layout::Bitwarden: {
                // The type is compared case-sensitively; rows of any other type are counted and
                // skipped.
                if (f[2] != "login" && f[2] != "note") {
                    ++otherTypes;
                    continue;
                }
                group = tree.GroupAt(PathOf(f[0]), where);
                entry.title = std::move(f[3]);
                entry.notes = std::move(f[4]);
                // Custom fields: one "name: value" line each.
                for (const std::string& line : Split(f[5], '\n')) {
                    std::string_view l = line;
                    if (!l.empty() && l.back() == '\r')
                        l.remove_suffix(1);
                    if (l.empty())
                        continue;
                    // Only the first ": " splits, so "pin: 1: 2" gives name "pin" and value "1:
                    // 2"; a line without ": " becomes a name with an empty value.
                    const std::size_t colon = l.find(": ");
                    if (colon == std::string_view::npos)
                        entry.fields.emplace_back(std::string(l), "");
                    else
                        entry.fields.emplace_back(std::string(l.substr(0, colon)),
                                                  std::string(l.substr(colon + 2)));
                }
                // The URI cell may hold several URLs separated by commas, which become "URL", "URL
                // 2" and so on.
                AddUrls(entry, Split(f[7], ','));
                entry.userName = std::move(f[8]);
                entry.password = std::move(f[9]);
                entry.fields.emplace_back(TotpField::kFieldName, std::move(f[10]));
                break;
            }
            // This layout has no TOTP column, so no TOTP field is added.
            case Layout::Chrome:
                entry.title = std::move(f[0]);
                AddUrls(entry, {f[1]});
                entry.userName = std::move(f[2]);
                entry.password = std::move(f[3]);
                entry.notes = std::move(f[4]);
                break;
            case Layout::OnePassword:
                entry.title = std::move(f[0]);
                AddUrls(entry, {f[1]});
                entry.userName = std::move(f[2]);
                entry.password = std::move(f[3]);
                entry.fields.emplace_back(TotpField::kFieldName, std::move(f[4]));
                // Tags are not trimmed, so a space after a comma stays part of the next tag; empty
                // tags are dropped.
                for (std::string& tag : Split(f[7], ','))
                    if (!tag.empty())
                        entry.tags.push_back(std::move(tag));
                entry.notes = std::move(f[8]);
                break;
        }
        // Every cell of the row is wiped, including those only copied, such as URLs, and those
        // never read, such as KeePassXC's icon and dates.
        for (std::string& field : f)
            WipeString(field);
        tree.AddEntry(group, std::move(entry));
    }
    if (recycled > 0)
        tree.NoteLoss(std::to_string(recycled) + " entries of the recycle bin");
    if (otherTypes > 0)
        tree.NoteLoss(std::to_string(otherTypes) +
                      " items that are neither logins nor secure notes (cards, identities, keys)");
}

}  // namespace quillock
