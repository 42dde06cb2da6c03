// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/NodeResolver.h"
#include "cli/commands/CommandSupport.h"
#include "store/CodePage.h"
#include "store/TreeSearch.h"

namespace quillock::cli {

using namespace support;

namespace {

// The name of a field that a search matched (a SearchState field index, or -1 for the notes),
// as `show` names it.
std::string MatchedFieldLabel(const TreeNode& node, int field, const TextCodec& codec) {
    static constexpr const char* kFixed[] = {"Title",         "User Name",   "Password",
                                             "Hint Question", "Hint Answer", "Type"};
    if (field < 0)
        return "Notes";
    if (field < 6 && (field == 0 || node.kind() == NodeKind::Item))
        return kFixed[field];
    if (node.kind() == NodeKind::Item)
        return ItemCustomLabel(node, static_cast<std::size_t>(field - 6), codec);
    return "Custom Field " + std::to_string(field) + " Name";
}

}  // namespace

void Commands::Find(const ParsedArguments& args) {
    // Text that is not UTF-8 is taken to be in the file's code page, as everywhere else.
    std::string text = args.Positional(1);
    if (!CodePage::IsValidUtf8(text))
        text = m_codec.ToUtf8(text);
    if (TrimmedSearchText(text).empty())
        throw CliError::Usage("give a text to find; blanks alone find nothing");
    const std::string* below = args.Value("below");
    const Steps titles = NodePath::Parse(below ? *below : "");
    const bool notes = args.Has("notes");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const RecordTree& tree = file.tree();
    m_exitStatus = kExitFailure;
    // A file without records (another program's new file) holds nothing to find.
    if (titles.empty() && tree.Empty())
        return;
    const NodeResolver resolver(tree, m_codec);
    TreeNode* const branch = resolver.Resolve(titles);

    // Find Next over and over, from the branch's top with a fresh cursor, each time from the
    // last match, until the walk leaves the branch or reaches the end of the tree.
    const TreeNode* const root = resolver.Root();
    SearchState state;
    TreeNode* selected = branch;
    for (;;) {
        const SearchOutcome outcome =
            SearchTree(state, tree, selected, text, notes, true, m_codec.codePage());
        if (outcome.result != SearchOutcome::Result::Found || !outcome.node->isWithin(branch))
            break;
        selected = outcome.node;
        m_exitStatus = kExitOk;

        // Paths as `ls` names records, with an index where siblings share a title.
        Steps path;
        for (const TreeNode* n = selected; n != root; n = n->parent())
            path.push_back({m_codec.ToUtf8(n->record().title), NodeResolver::SiblingIndex(*n)});
        std::reverse(path.begin(), path.end());
        std::string& out = m_out.text();
        out += NodePath::Format(path);
        out += '\t';
        out += MatchedFieldLabel(*selected, outcome.field, m_codec);
        out += '\n';
        m_out.Collected();
    }
}

}  // namespace quillock::cli
