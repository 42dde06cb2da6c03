// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TreeSearch.h"

#include <optional>
#include <string>

#include "store/TextMatcher.h"

namespace quillock {
namespace {

constexpr const char* kNoRecordsMessage = "No Records found in the Quillock";
constexpr const char* kBlankTextMessage = "Please enter a valid search string.";
constexpr const char* kFinishedMessage = "Quillock has finished searching the document";

std::string FoundIn(std::string_view field) {
    return "The Search String is found in the \"" + std::string(field) + "\".";
}

// The fields an item has besides its title and custom fields, by field index 1 to 5.
struct ItemField {
    std::string PasswordNode::*member;
    const char* name;
};
constexpr ItemField kItemFields[] = {
    {&PasswordNode::userName, "User Name"},
    {&PasswordNode::password, "Password"},
    {&PasswordNode::hintQuestion, "Hint Question"},
    {&PasswordNode::hintAnswer, "Hint Answer"},
    {&PasswordNode::type, "Type"},
};
// Field indices of an item's first custom field and of a category's (or the root's).
constexpr int kItemCustomBase = 6;
constexpr int kHolderCustomBase = 1;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The node after `node` in pre-order: its first child, else the next sibling of the nearest of
// it and its ancestors that has one. Null after the last record.
TreeNode* PreOrderNext(TreeNode* node) {
    if (node->hasChildren())
        return node->firstChild();
    for (; node != nullptr && !node->isTop(); node = node->parent()) {
        if (TreeNode* sibling = node->nextSibling())
            return sibling;
    }
    return nullptr;
}

// Searches one node from the field after the cursor on. On a match, moves `state` there, fills
// the outcome's field and notes, and returns the message.
std::optional<std::string> SearchNode(SearchState& state, const PasswordNode& record,
                                      const TextMatcher& matcher, bool searchNotes,
                                      SearchOutcome& outcome) {
    const auto foundField = [&](int index, std::string message) {
        state.m_nFoundField = index;
        state.m_bFoundInFields = true;
        outcome.field = index;
        return std::optional<std::string>(std::move(message));
    };

    if (state.m_nFoundField < 0 && matcher.FoundIn(record.title))
        return foundField(0, FoundIn("Title"));

    const bool item = record.kind == NodeKind::Item;
    if (item) {
        for (int index = 1; index <= 5; ++index) {
            const ItemField& field = kItemFields[index - 1];
            if (state.m_nFoundField < index && matcher.FoundIn(record.*field.member))
                return foundField(index, FoundIn(field.name));
        }
    }

    const bool holder = record.kind == NodeKind::Root || record.kind == NodeKind::Category;
    if ((holder && state.m_nFoundField < 5) || (item && state.m_nFoundField < 9)) {
        const int base = item ? kItemCustomBase : kHolderCustomBase;
        for (int i = 0; i < 4; ++i) {
            // A custom field at or before the cursor was reported already.
            const int index = base + i;
            if (index > state.m_nFoundField &&
                matcher.FoundIn(record.customFields[static_cast<std::size_t>(i)]))
                return foundField(index, FoundIn("Custom Field " + std::to_string(i + 1) + " "));
        }
    }

    if (searchNotes && state.m_nFoundField != SearchState::kEndOfTree) {
        state.m_bFoundInNotes = false;
        const std::size_t at = matcher.Find(record.notes, state.m_nNotesSearchPos);
        if (at != TextMatcher::npos) {
            state.m_bFoundInNotes = true;
            state.m_nNotesSearchPos = at + matcher.text().size();
            outcome.field = -1;
            outcome.notes = {at, state.m_nNotesSearchPos};
            return FoundIn("Notes");
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view TrimmedSearchText(std::string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

SearchOutcome SearchTree(SearchState& state, const RecordTree& tree, TreeNode* selected,
                         std::string_view text, bool searchNotes, bool fromCurrent,
                         const CodePage& codePage) {
    SearchOutcome outcome;
    TreeNode* const root = tree.FirstRoot();
    if (root == nullptr) {
        outcome.result = SearchOutcome::Result::NoRecords;
        outcome.message = kNoRecordsMessage;
        return outcome;
    }
    const std::string_view wanted = TrimmedSearchText(text);
    if (wanted.empty()) {
        outcome.result = SearchOutcome::Result::BlankText;
        outcome.message = kBlankTextMessage;
        return outcome;
    }

    const bool useSelected =
        fromCurrent && selected != nullptr && !selected->isTop() && tree.Owns(selected);
    TreeNode* node = useSelected ? selected : root;
    state.m_bFoundInNotes = false;
    state.m_bFoundInFields = false;
    const TextMatcher matcher(CodePage::Utf8ToUtf32(wanted), codePage);

    while (node != nullptr) {
        if (std::optional<std::string> message =
                SearchNode(state, node->record(), matcher, searchNotes, outcome)) {
            state.m_strLastSearch = matcher.text();
            outcome.result = SearchOutcome::Result::Found;
            outcome.message = std::move(*message);
            outcome.node = node;
            return outcome;
        }
        // Nothing (more) here: the walk opens the node and goes on below it, or past it.
        if (node->hasChildren())
            outcome.expand.push_back(node);
        node = PreOrderNext(node);
        state.m_nFoundField = SearchState::kNoField;
        state.m_nNotesSearchPos = 0;
    }

    state.m_strLastSearch.clear();
    state.m_nFoundField = SearchState::kEndOfTree;
    state.m_bFoundInNotes = false;
    state.m_nNotesSearchPos = 0;
    outcome.result = SearchOutcome::Result::Finished;
    outcome.message = kFinishedMessage;
    return outcome;
}

}  // namespace quillock
