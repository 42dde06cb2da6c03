// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TextRecoding.h"

#include <cstdio>
#include <vector>

#include "store/RecordTree.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// Two code pages count as the same when they are one object, both UTF-8, or both single-byte with
// one name. The functions below return early on this, touching and checking no bytes.
bool Same(const CodePage& from, const CodePage& to) {
    return &from == &to || (from.IsUtf8() && to.IsUtf8()) ||
           (!from.IsUtf8() && !to.IsUtf8() && from.name() == to.name());
}

// Visits the seven fixed texts, then each custom field with a label numbered from 1. In any record
// that is not an Item, the custom fields hold field names, so the label reads "name of custom
// field 2" there and "custom field 2" in an item.
template <typename Visit>
void ForEachRecordText(const PasswordNode& r, Visit&& visit) {
    static const char* const kNames[] = {"title",       "user name", "password", "hint question",
                                         "hint answer", "type",      "notes"};
    const std::string* texts[] = {&r.title,      &r.userName, &r.password, &r.hintQuestion,
                                  &r.hintAnswer, &r.type,     &r.notes};
    for (std::size_t i = 0; i < 7; ++i)
        visit(*texts[i], std::string(kNames[i]));
    const bool names = r.kind != NodeKind::Item;
    for (std::size_t i = 0; i < r.customFields.size(); ++i) {
        visit(r.customFields[i],
              (names ? "name of custom field " : "custom field ") + std::to_string(i + 1));
    }
}

// Visits the file-level texts in the order their problems should be reported, with the custom
// field names last and numbered from 1.
template <typename Visit>
void ForEachSettingsText(const FileSettings& s, Visit&& visit) {
    visit(s.signature, std::string("signature"));
    visit(s.masterPassword, std::string("master password"));
    visit(s.hintQuestion, std::string("hint question"));
    visit(s.hintAnswer, std::string("hint answer"));
    for (std::size_t i = 0; i < s.customFieldNames.size(); ++i)
        visit(s.customFieldNames[i], "name of custom field " + std::to_string(i + 1));
}

}  // namespace

bool RecodeText(std::string& text, const CodePage& from, const CodePage& to) {
    if (Same(from, to))
        return false;
    // Converts through UTF-8. A failed conversion leaves the text alone and reports no change. So
    // does one that yields the same bytes, such as plain ASCII moved from code page 1252 to UTF-8.
    std::optional<std::string> converted = to.FromUtf8(from.ToUtf8(text));
    if (!converted || *converted == text)
        return false;
    text = std::move(*converted);
    return true;
}

namespace {

bool Recode(std::string& text, const CodePage& from, const CodePage& to) {
    return RecodeText(text, from, to);
}

}  // namespace

std::string RecordName(const PasswordNode& record, const CodePage& codePage) {
    return codePage.ToUtf8(record.title);
}

// Checks in order: a byte the source leaves undefined, then bytes that are not UTF-8 (for a UTF-8
// source only), then a character the target lacks. The message names the first of these found.
std::optional<std::string> UnfitText(const std::string& text, const CodePage& from,
                                     const CodePage& to, const std::string& field,
                                     const std::string& owner) {
    if (Same(from, to))
        return std::nullopt;
    if (const std::optional<unsigned char> byte = from.FirstUndefined(text)) {
        // "0x%02X" writes at most four characters plus the terminator, so eight is enough; byte
        // 0x81 prints as "0x81".
        char number[8];
        std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(*byte));
        return "the " + field + " of " + owner + " holds the byte " + number +
               ", which code page " + from.name() + " does not define";
    }
    if (from.IsUtf8() && !CodePage::IsValidUtf8(text))
        return "the " + field + " of " + owner + " holds bytes that are not UTF-8";
    const std::string utf8 = from.ToUtf8(text);
    if (const std::optional<char32_t> c = to.FirstUnfit(utf8)) {
        return "the " + field + " of " + owner + " holds the character " + CodePage::Describe(*c) +
               ", which code page " + to.name() + " cannot hold";
    }
    return std::nullopt;
}

std::optional<std::string> UnfitRecord(const PasswordNode& record, const CodePage& from,
                                       const CodePage& to) {
    std::optional<std::string> found;
    if (Same(from, to))
        return found;
    // The owner is the record's title, converted from the source code page so the message can be
    // read, and quoted.
    const std::string owner = "\"" + RecordName(record, from) + "\"";
    // The visitor cannot stop the walk, so the check on found skips every text after the first
    // unfit one; only that first problem is reported.
    ForEachRecordText(record, [&](const std::string& text, const std::string& field) {
        if (!found)
            found = UnfitText(text, from, to, field, owner);
    });
    return found;
}

std::optional<std::string> UnfitSettings(const FileSettings& settings, const CodePage& from,
                                         const CodePage& to) {
    std::optional<std::string> found;
    if (Same(from, to))
        return found;
    ForEachSettingsText(settings, [&](const std::string& text, const std::string& field) {
        if (!found)
            found = UnfitText(text, from, to, field, "the file");
    });
    return found;
}

std::optional<std::string> UnfitFile(const RecordTree& tree, const FileSettings& settings,
                                     const CodePage& from, const CodePage& to) {
    // The settings are checked before any record, so a problem there is reported ahead of one in
    // the tree.
    std::optional<std::string> found = UnfitSettings(settings, from, to);
    if (found || Same(from, to))
        return found;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (!found)
            found = UnfitRecord(node.record(), from, to);
    });
    return found;
}

bool RecodeRecord(PasswordNode& record, const CodePage& from, const CodePage& to) {
    bool changed = false;
    // Each text goes through RecodeText, which returns at once when the code pages are the same.
    // Using |= keeps converting the remaining texts after the first change.
    for (std::string* text :
         {&record.title, &record.userName, &record.password, &record.hintQuestion,
          &record.hintAnswer, &record.type, &record.notes})
        changed |= Recode(*text, from, to);
    for (std::string& field : record.customFields)
        changed |= Recode(field, from, to);
    return changed;
}

bool RecodeSettings(FileSettings& settings, const CodePage& from, const CodePage& to) {
    bool changed = false;
    for (std::string* text : {&settings.signature, &settings.masterPassword, &settings.hintQuestion,
                              &settings.hintAnswer})
        changed |= Recode(*text, from, to);
    for (std::string& name : settings.customFieldNames)
        changed |= Recode(name, from, to);
    return changed;
}

void RecodeDetachedTree(RecordTree& tree, const CodePage& from, const CodePage& to) {
    if (Same(from, to))
        return;
    std::optional<std::string> found;
    // Every record is checked before any is changed, so one unfit text leaves the whole tree as it
    // was.
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (!found)
            found = UnfitRecord(node.record(), from, to);
    });
    if (found)
        throw StoreError(StoreError::Code::InvalidEdit, std::string(), *found);
    // The pre-order walk hands out const nodes. The pointers are gathered first, so records are
    // replaced through SetRecord only after the walk is over; the tree itself is not const here.
    std::vector<TreeNode*> nodes;
    tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { nodes.push_back(const_cast<TreeNode*>(&node)); });
    for (TreeNode* node : nodes) {
        // A copy is recoded and written back only when something changed, so unchanged records are
        // not set again.
        PasswordNode record = node->record();
        if (RecodeRecord(record, from, to))
            tree.SetRecord(node, std::move(record));
    }
}

}  // namespace quillock
