// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"
#include "cli/commands/CommandSupport.h"
#include "store/Secrets.h"

namespace quillock::cli {

using namespace support;

namespace {

// `show` prints this in place of a non-empty secret unless --show-protected is given.
constexpr std::string_view kMask = "********";

std::string KindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Root:
            return "Root";
        case NodeKind::Category:
            return "Category";
        case NodeKind::Item:
            return "Item";
        case NodeKind::Unset:
            break;
    }
    // Unset and any value outside the enum fall through to the number, so a kind of 7 prints "7
    // (unknown)".
    return std::to_string(static_cast<std::int32_t>(kind)) + " (unknown)";
}

}  // namespace

void Commands::List(const ParsedArguments& args) {
    // With no path, the listing starts from what the empty path resolves to.
    const Steps steps = NodePath::Parse(args.PositionalOr(1, ""));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    // A file without records (another program's new file) lists as empty rather than failing.
    if (steps.empty() && file.tree().Empty())
        return;
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(steps);
    const bool recursive = args.Has("recursive");

    // An item lists as itself.
    if (!NodeResolver::HoldsRecords(*node)) {
        // The item is named with the index that tells it apart from siblings of the same title.
        resolver.AppendListName(m_out.text(), *node, NodeResolver::SiblingIndex(*node));
        m_out.Append("\n");
        return;
    }

    // Pre-order with a stack of its own: any depth is safe. Each frame is a sibling chain, with
    // the indexes that tell apart children of one title.
    struct Frame {
        const TreeNode* parent;
        std::size_t next;
        std::vector<std::size_t> indexes;
    };
    std::vector<Frame> stack;
    // The first frame holds the listed node's own children, which print at level 1 with no indent.
    stack.push_back({node, 0, NodeResolver::SiblingIndexes(*node)});
    while (!stack.empty()) {
        // `frame` refers into the vector; it is not used after the push_back at the end, which may
        // move the frames.
        Frame& frame = stack.back();
        if (frame.next == frame.parent->childCount()) {
            stack.pop_back();
            continue;
        }
        const std::size_t row = frame.next++;
        const TreeNode* child = frame.parent->child(row);
        std::string& out = m_out.text();
        const std::size_t level = stack.size();
        // The indent is two blanks for each level past the first, capped at kIndentedLevels. Level
        // 3 within the cap gets 4 blanks; deeper lines keep the cap's indent and show their level
        // as "<N> ".
        out.append(2 * (std::min(level, kIndentedLevels) - 1), ' ');
        if (level > kIndentedLevels)
            out += "<" + std::to_string(level) + "> ";
        resolver.AppendListName(out, *child, frame.indexes[row]);
        out += '\n';
        m_out.Collected();
        // Without --recursive no frame is pushed, so only the direct children print.
        if (recursive && child->hasChildren())
            stack.push_back({child, 0, NodeResolver::SiblingIndexes(*child)});
    }
}

void Commands::AppendIndentedLines(std::string& out, std::string_view bytes) const {
    // Lines end at CR, LF or CR LF, and each line after the first starts with two blanks, so
    // "a\r\nb" gives "a", a newline, then "  b". A lone CR or LF counts as one break.
    const std::string text = m_codec.ToUtf8(bytes);
    std::size_t start = 0;
    // The loop runs up to i == size so that the last piece is flushed, even an empty one after a
    // final break.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        // Each piece is escaped for the terminal, with only tabs kept.
        TerminalText::AppendEscaped(out, std::string_view(text).substr(start, i - start), "\t");
        if (i == text.size())
            break;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += "\n  ";
        start = i + 1;
    }
}

void Commands::ShowField(const TreeNode& node, std::string_view name) {
    const PasswordNode& r = node.record();
    std::string bytes;
    bool notes = false;
    // Names are tried in this order: the text fields, the icon, a custom field name known to
    // CustomFieldIndex, and finally the name the item's category gives a custom field.
    const auto text = std::find_if(kTextFields.begin(), kTextFields.end(),
                                   [&](const TextField& f) { return f.name == name; });
    if (text != kTextFields.end()) {
        bytes = r.*(text->member);
        notes = text->member == &PasswordNode::notes;
    } else if (name == "icon") {
        bytes = std::to_string(r.icon);
    } else if (const auto index = CustomFieldIndex(name)) {
        bytes = r.customFields[*index];
    } else {
        // An item's custom field by the name its category gives it.
        const TreeNode* parent = node.parent();
        // Only an item whose parent is not the top of the tree can have custom fields named by a
        // category.
        const bool named = node.kind() == NodeKind::Item && parent != nullptr && !parent->isTop();
        std::size_t i = 0;
        // This finds the first non-empty category name that equals `name` in UTF-8. A category
        // whose second custom field is named "PIN" makes `--field PIN` show the item's
        // customFields[1].
        while (named && i < r.customFields.size() &&
               (parent->record().customFields[i].empty() ||
                m_codec.ToUtf8(parent->record().customFields[i]) != name)) {
            ++i;
        }
        if (!named || i == r.customFields.size()) {
            throw CliError::Usage("unknown field '" + std::string(name) + "'; the fields are " +
                                  std::string(kFieldNames) +
                                  ", or the name a category gives an item's custom field");
        }
        bytes = r.customFields[i];
    }
    std::string value = m_codec.ToUtf8(bytes);
    if (notes) {
        // Back to the line breaks `edit` takes.
        std::string lf;
        // The CR of each CR LF pair is dropped, and a lone CR is kept.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!(value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n'))
                lf += value[i];
        }
        value = std::move(lf);
    }
    // On a terminal the value is escaped with tabs and line breaks kept, and a newline ends it.
    // Elsewhere the bytes go out exactly, with no newline added.
    if (m_out.IsTerminal()) {
        // A value must not drive the terminal; people read it, so a line break ends it.
        TerminalText::AppendEscaped(m_out.text(), value, "\t\n");
        m_out.Append("\n");
    } else {
        m_out.Append(value);
    }
    // Both the converted value and the raw field bytes are wiped before returning.
    WipeString(value);
    WipeString(bytes);
}

void Commands::Show(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(steps);
    // --field prints one unmasked value and skips the listing.
    if (const std::string* field = args.Value("field")) {
        ShowField(*node, *field);
        return;
    }
    const bool reveal = args.Has("show-protected");
    const PasswordNode& r = node->record();

    std::string& out = m_out.text();
    const auto field = [&](std::string_view label, std::string_view value, bool secret) {
        out += label;
        out += ": ";
        // An empty secret prints empty, so the mask never suggests a value that is not there.
        if (secret && !reveal && !value.empty())
            out += kMask;
        else
            AppendIndentedLines(out, value);
        out += '\n';
    };
    field("Title", r.title, false);
    field("User Name", r.userName, true);
    field("Password", r.password, true);
    field("Hint Question", r.hintQuestion, true);
    field("Hint Answer", r.hintAnswer, true);
    field("Type", r.type, false);
    field("Notes", r.notes, false);
    out += "Icon: " + std::to_string(r.icon) + "\n";
    out += "Kind: " + KindName(r.kind) + "\n";

    // A category's custom fields are listed as the names its items use, and the item labels below
    // are skipped.
    if (NodeResolver::HoldsRecords(*node)) {
        // A category's custom fields are the names its items' custom fields go by.
        for (std::size_t i = 0; i < r.customFields.size(); ++i)
            field("Custom Field " + std::to_string(i + 1) + " Name", r.customFields[i], false);
        return;
    }
    // ItemCustomLabel gives each of the item's custom fields its label.
    for (std::size_t i = 0; i < r.customFields.size(); ++i)
        field(ItemCustomLabel(*node, i, m_codec), r.customFields[i], false);
}

}  // namespace quillock::cli
