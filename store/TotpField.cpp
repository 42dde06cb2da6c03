// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TotpField.h"

#include "store/TotpSettings.h"
#include "store/TreeNode.h"

namespace quillock {

namespace {

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}

// Unlike IsBlank, this also strips '\r' and '\n' from both ends.
std::string_view Trimmed(std::string_view text) noexcept {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Compares with kFieldName after trimming, upper-casing ASCII letters only: " totp " and "Totp"
// match, "TO TP" does not.
bool IsFieldName(std::string_view name) noexcept {
    name = Trimmed(name);
    if (name.size() != TotpField::kFieldName.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
        if (c != TotpField::kFieldName[i])
            return false;
    }
    return true;
}

// The notes line that holds an address: its start and its length without the line break.
struct NotesLine {
    std::size_t start = 0;
    std::size_t length = 0;
};

std::optional<NotesLine> AddressLine(std::string_view notes) {
    std::size_t start = 0;
    while (start <= notes.size()) {
        std::size_t end = notes.find('\n', start);
        if (end == std::string_view::npos)
            end = notes.size();
        std::size_t length = end - start;
        if (length > 0 && notes[start + length - 1] == '\r')
            --length;
        if (TotpSettings::LooksLikeUri(notes.substr(start, length)))
            return NotesLine{start, length};
        if (end == notes.size())
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// A parent that is the top is no category, so items directly under it get nullptr and fall back to
// their notes.
const PasswordNode* CategoryOf(const TreeNode& item) {
    const TreeNode* parent = item.parent();
    return parent != nullptr && !parent->isTop() ? &parent->record() : nullptr;
}

}  // namespace

std::optional<std::size_t> TotpField::NamedIndex(const PasswordNode& category) {
    for (std::size_t i = 0; i < category.customFields.size(); ++i) {
        if (IsFieldName(category.customFields[i]))
            return i;
    }
    return std::nullopt;
}

std::optional<SecretString> TotpField::Find(const TreeNode& item) {
    if (item.kind() != NodeKind::Item)
        return std::nullopt;
    const PasswordNode& record = item.record();
    if (const PasswordNode* category = CategoryOf(item)) {
        if (const auto index = NamedIndex(*category)) {
            // A field that is empty or only blanks falls through to the notes instead of giving an
            // empty address.
            const std::string_view value = Trimmed(record.customFields[*index]);
            if (!value.empty()) {
                SecretString address;
                address.mutableStr().assign(value);
                return address;
            }
        }
    }
    if (const auto line = AddressLine(record.notes)) {
        SecretString address;
        // Only the matched line, trimmed, is copied into the secret string.
        address.mutableStr().assign(
            Trimmed(std::string_view(record.notes).substr(line->start, line->length)));
        return address;
    }
    return std::nullopt;
}

TotpField::Placement TotpField::PlaceFor(const TreeNode& item) {
    const TreeNode* parent = item.parent();
    // With no category above the item, the default Placement, NotesLine, is returned.
    if (parent == nullptr || parent->isTop())
        return {};
    if (const auto index = NamedIndex(parent->record()))
        return {Placement::Kind::Field, *index};
    // Looks for the first custom field that has no name in the category (blanks count as none) and
    // no value in any item child. A value of blanks alone counts as used here, and children that
    // are not items are not looked at.
    for (std::size_t i = 0; i < parent->record().customFields.size(); ++i) {
        if (!Trimmed(parent->record().customFields[i]).empty())
            continue;
        bool used = false;
        for (std::size_t c = 0; c < parent->childCount() && !used; ++c) {
            const TreeNode* sibling = parent->child(c);
            used = sibling->kind() == NodeKind::Item && !sibling->record().customFields[i].empty();
        }
        if (!used)
            return {Placement::Kind::NewField, i};
    }
    return {};
}

void TotpField::Apply(const Placement& placement, PasswordNode& category, PasswordNode& item,
                      std::string_view address) {
    switch (placement.kind) {
        case Placement::Kind::NewField:
            // Names the field in the category, then falls through to write the item's value just
            // as Field does.
            category.customFields[placement.field] = std::string(kFieldName);
            [[fallthrough]];
        case Placement::Kind::Field:
            item.customFields[placement.field] = std::string(address);
            return;
        case Placement::Kind::NotesLine:
            break;
    }
    // Replaces the first notes line that holds an address. The '\r' left out of its length keeps
    // that line's break in place.
    if (const auto line = AddressLine(item.notes)) {
        item.notes.replace(line->start, line->length, address);
        return;
    }
    // Notes keep Windows line breaks, as the notes pane writes them.
    if (!item.notes.empty() && item.notes.back() != '\n')
        item.notes += "\r\n";
    item.notes += address;
}

}  // namespace quillock
