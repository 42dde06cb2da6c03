// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ForeignTree.h"

#include <algorithm>
#include <stdexcept>

#include "store/NoteLines.h"
#include "store/StoreError.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"

namespace quillock {
namespace {

// Keys an export of this program gives the fields it keeps outside the custom fields.
constexpr std::string_view kOwnKeys[] = {"Title", "UserName",    "Password", "Notes",
                                         "URL",   "Hint Question", "Hint Answer", "Type"};

// One-time code settings in the form the codes are read from; the text as it is when it is no
// form the parser knows.
std::string NormalTotp(const std::string& value) {
    try {
        return TotpSettings::Parse(value).ToUri().str();
    } catch (const std::invalid_argument&) {
        return value;
    }
}

// Converts every text of a record from UTF-8 into the code page, in place; false (with why) when
// one cannot be stored. ASCII is the same in every code page the program takes.
bool ToCodePage(PasswordNode& record, const CodePage& codePage, std::string& why) {
    auto convert = [&](std::string& text) {
        bool ascii = true;
        for (const char c : text) {
            if (c == '\0') {
                why = "it holds a NUL byte, which a Quillock file cannot store";
                return false;
            }
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        }
        if (ascii)
            return true;
        std::optional<std::string> bytes = codePage.FromUtf8(text);
        if (!bytes) {
            why = "it holds characters that the file's code page (" + codePage.name() +
                  ") cannot store";
            return false;
        }
        WipeString(text);
        text = std::move(*bytes);
        return true;
    };
    // The title last: when a text fails, the title is still the UTF-8 the report names.
    for (std::string* text : {&record.userName, &record.password, &record.hintQuestion,
                              &record.hintAnswer, &record.type, &record.notes})
        if (!convert(*text))
            return false;
    for (std::string& text : record.customFields)
        if (!convert(text))
            return false;
    return convert(record.title);
}

// The path of titles of a record about to go below `parent`, in UTF-8, for the report.
std::string PathOf(const TreeNode* parent, const std::string& utf8Title, const CodePage& codePage) {
    std::string path = "/" + utf8Title;
    for (const TreeNode* n = parent; n != nullptr && !n->isTop(); n = n->parent())
        path.insert(0, "/" + codePage.ToUtf8(n->record().title));
    return path;
}

}  // namespace

ForeignTree::ForeignTree() {
    m_groups.emplace_back();
}

ForeignTree::GroupId ForeignTree::AddGroup(GroupId parent, PasswordNode record, bool namesGiven,
                                           const std::string& where) {
    const std::size_t depth = m_groups[parent].depth + 1;
    if (depth > kMaxDepth)
        throw StoreError(StoreError::Code::BadFormat, where,
                         "groups are nested more than " + std::to_string(kMaxDepth) + " deep");
    record.kind = NodeKind::Category;
    if (record.icon < 0)
        record.icon = kCategoryIcon;
    if (!namesGiven)
        record.customFields = {};
    Group group;
    group.record = std::move(record);
    group.namesGiven = namesGiven;
    group.depth = depth;
    m_groups.push_back(std::move(group));
    m_groups[parent].children.push_back({true, m_groups.size() - 1});
    return m_groups.size() - 1;
}

ForeignTree::GroupId ForeignTree::GroupAt(const std::vector<std::string>& path,
                                          const std::string& where) {
    GroupId group = kTop;
    for (const std::string& title : path) {
        GroupId found = kTop;
        for (const Child& child : m_groups[group].children) {
            if (child.isGroup && m_groups[child.index].record.title == title) {
                found = child.index;
                break;
            }
        }
        if (found == kTop) {
            PasswordNode record;
            record.title = title;
            record.icon = kCategoryIcon;
            found = AddGroup(group, std::move(record), false, where);
        }
        group = found;
    }
    return group;
}

void ForeignTree::AddEntry(GroupId group, ForeignEntry entry) {
    m_entries.push_back(std::move(entry));
    m_groups[group].children.push_back({false, m_entries.size() - 1});
    ++m_entryCount;
}

void ForeignTree::DropLastGroup(GroupId parent) {
    auto& children = m_groups[parent].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->isGroup) {
            children.erase(std::next(it).base());
            return;
        }
    }
}

std::array<std::string, 4> ForeignTree::CustomFieldKeys(const std::array<std::string, 4>& names) {
    std::array<std::string, 4> keys;
    auto taken = [&](const std::string& key, std::size_t before) {
        if (std::find(std::begin(kOwnKeys), std::end(kOwnKeys), key) != std::end(kOwnKeys))
            return true;
        return std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(before), key) !=
               keys.begin() + static_cast<std::ptrdiff_t>(before);
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string base = names[i].empty() ? "Custom Field " + std::to_string(i + 1) : names[i];
        std::string key = base;
        for (int n = 2; taken(key, i); ++n)
            key = base + " " + std::to_string(n);
        keys[i] = key;
    }
    return keys;
}

PasswordNode ForeignTree::ItemOf(ForeignEntry& entry, const std::array<std::string, 4>& keys,
                                 bool ownExport) const {
    PasswordNode item;
    item.kind = NodeKind::Item;
    item.icon = entry.icon < 0 ? kItemIcon : entry.icon;
    item.title = std::move(entry.title);
    item.userName = std::move(entry.userName);
    item.password = std::move(entry.password);
    item.hintQuestion = std::move(entry.hintQuestion);
    item.hintAnswer = std::move(entry.hintAnswer);
    item.type = std::move(entry.type);
    item.notes = WithCrLf(entry.notes);

    std::string rest;
    std::string totpLine;
    for (auto& [key, raw] : entry.fields) {
        // This program's own export keeps values exactly as they were.
        std::string value = key == TotpField::kFieldName && !ownExport ? NormalTotp(raw) : raw;
        const auto slot = std::find(keys.begin(), keys.end(), key);
        if (!key.empty() && slot != keys.end() &&
            item.customFields[static_cast<std::size_t>(slot - keys.begin())].empty() &&
            !value.empty()) {
            item.customFields[static_cast<std::size_t>(slot - keys.begin())] = std::move(value);
            continue;
        }
        if (value.empty())
            continue;
        if (key == TotpField::kFieldName && TotpSettings::LooksLikeUri(value) && totpLine.empty()) {
            // A line of the notes that the one-time codes are read from.
            totpLine = std::move(value);
            continue;
        }
        rest += key + ": " + WithCrLf(value) + "\r\n";
    }
    if (!entry.tags.empty()) {
        rest += "Tags: ";
        for (std::size_t i = 0; i < entry.tags.size(); ++i)
            rest += (i ? ", " : "") + entry.tags[i];
        rest += "\r\n";
    }
    if (!totpLine.empty())
        rest += totpLine + "\r\n";
    if (!rest.empty()) {
        if (!item.notes.empty())
            item.notes += "\r\n";
        item.notes += std::string(kMarkerLine) + "\r\n" + rest;
        item.notes.resize(item.notes.size() - 2);
    }
    WipeString(rest);
    return item;
}

std::array<std::string, 4> ForeignTree::KeysOf(const Group& group) const {
    if (group.namesGiven)
        return CustomFieldKeys(group.record.customFields);
    // The first four keys met among the group's own entries name its custom fields.
    std::array<std::string, 4> keys;
    std::size_t named = 0;
    for (const Child& child : group.children) {
        if (child.isGroup)
            continue;
        for (const auto& [key, value] : m_entries[child.index].fields) {
            const auto end = keys.begin() + static_cast<std::ptrdiff_t>(named);
            if (named < keys.size() && !key.empty() && !value.empty() &&
                std::find(keys.begin(), end, key) == end)
                keys[named++] = key;
        }
    }
    return keys;
}

void ForeignTree::Build(RecordTree& tree, const CodePage& codePage,
                        std::vector<std::string>& skipped) {
    std::string why;
    // Counts the records of a group left out, for the report.
    auto countBelow = [&](std::size_t group) {
        std::size_t count = 0;
        std::vector<std::size_t> groups{group};
        while (!groups.empty()) {
            const std::size_t g = groups.back();
            groups.pop_back();
            for (const Child& child : m_groups[g].children) {
                ++count;
                if (child.isGroup)
                    groups.push_back(child.index);
            }
        }
        return count;
    };
    struct Frame {
        std::size_t group;
        TreeNode* node;
        std::array<std::string, 4> keys;
        bool ownExport;
    };
    // Entries directly below the top go into a category whose field names are not this
    // import's to give: their other values go to the notes.
    std::vector<Frame> stack;
    stack.push_back({kTop, tree.Top(), {}, false});
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        Group& group = m_groups[frame.group];
        // Each child is inserted now, in the source's order; subgroups are filled after, from
        // the stack (pushed in reverse so that they come off it in order).
        std::vector<Frame> subgroups;
        for (const Child& child : group.children) {
            if (child.isGroup) {
                Group& sub = m_groups[child.index];
                std::array<std::string, 4> keys = KeysOf(sub);
                PasswordNode record = std::move(sub.record);
                if (!sub.namesGiven)
                    record.customFields = keys;
                record.notes = WithCrLf(record.notes);
                if (!ToCodePage(record, codePage, why)) {
                    std::string line = PathOf(frame.node, record.title, codePage) + ": " + why;
                    if (const std::size_t below = countBelow(child.index))
                        line += "; the " + std::to_string(below) +
                                " record(s) below it were not imported either";
                    skipped.push_back(std::move(line));
                    WipeRecord(record);
                    continue;
                }
                TreeNode* node = tree.Insert(frame.node, TVI_LAST, std::move(record));
                subgroups.push_back({child.index, node, std::move(keys), sub.namesGiven});
            } else {
                PasswordNode item = ItemOf(m_entries[child.index], frame.keys, frame.ownExport);
                if (!ToCodePage(item, codePage, why)) {
                    skipped.push_back(PathOf(frame.node, item.title, codePage) + ": " + why);
                    WipeRecord(item);
                    continue;
                }
                tree.Insert(frame.node, TVI_LAST, std::move(item));
            }
        }
        for (auto it = subgroups.rbegin(); it != subgroups.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    m_entries.clear();
}

}  // namespace quillock
