// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/NodeResolver.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "cli/CliError.h"

namespace quillock::cli {
namespace {

// Messages about a category with thousands of children name only the first few.
constexpr std::size_t kListedChildren = 20;

}  // namespace

// The first root of the tree stands for "/". A file without one can resolve no path.
TreeNode* NodeResolver::Root() const {
    TreeNode* root = m_tree.FirstRoot();
    if (root == nullptr)
        throw CliError::Failure("the file holds no records, not even a root");
    return root;
}

TreeNode* NodeResolver::Resolve(std::string_view path) const {
    return Resolve(NodePath::Parse(path));
}

// Walks down from the root one step at a time. At each level it counts the children whose title
// equals the step's title in the file's encoding and keeps the index-th one, or the first when no
// index is given. Each error message names the path reached so far.
TreeNode* NodeResolver::Resolve(const std::vector<NodePath::Step>& steps) const {
    TreeNode* node = Root();
    for (std::size_t depth = 0; depth < steps.size(); ++depth) {
        const NodePath::Step& step = steps[depth];
        // A title the code page cannot hold cannot be in the file; it matches nothing.
        const std::optional<std::string> wanted = m_codec.TryToFile(step.title);
        TreeNode* found = nullptr;
        std::size_t matches = 0;
        for (std::size_t i = 0; wanted && i < node->childCount(); ++i) {
            if (node->child(i)->record().title == *wanted) {
                ++matches;
                // With index 0, max makes this keep the first match; ambiguity is refused further
                // down.
                if (matches == std::max<std::size_t>(step.index, 1))
                    found = node->child(i);
            }
        }
        if (matches == 0) {
            std::string message = "no node '";
            NodePath::AppendEscaped(message, step.title);
            message += "' below '" + NodePath::Format(steps, depth) + "'; ";
            AppendChildList(message, *node);
            throw CliError::Failure(message);
        }
        // An unindexed title that matches several siblings is refused rather than resolved to the
        // first. For example, three "Gmail" under "/Email" produce a message suggesting
        // "/Email/Gmail[1]" to "/Email/Gmail[3]".
        if (step.index == 0 && matches > 1) {
            std::vector<NodePath::Step> first(steps.begin(), steps.begin() + depth + 1);
            std::vector<NodePath::Step> last = first;
            first.back().index = 1;
            last.back().index = matches;
            throw CliError::Failure("'" + NodePath::Format(steps, depth + 1) + "' matches " +
                                    std::to_string(matches) + " nodes; pick one as '" +
                                    NodePath::Format(first) + "' to '" + NodePath::Format(last) +
                                    "'");
        }
        // Reached when the index exceeds the matches, e.g. "Gmail[5]" where only two exist.
        if (found == nullptr) {
            std::string message = "no node '";
            NodePath::AppendStep(message, step);
            message += "' below '" + NodePath::Format(steps, depth) + "'; it holds " +
                       std::to_string(matches) + " titled '";
            NodePath::AppendEscaped(message, step.title);
            throw CliError::Failure(message + "'");
        }
        node = found;
    }
    return node;
}

// Makes one pass with a map from each title to its count and first position. A title seen once
// keeps 0. A second occurrence gives 1 to the first one and the next count to itself, so titles A,
// B, A, A get 1, 0, 2, 3.
std::vector<std::size_t> NodeResolver::SiblingIndexes(const TreeNode& parent) {
    std::vector<std::size_t> indexes(parent.childCount(), 0);
    // Titles seen so far, with how often and where the first of them is, so that it gets its
    // index once a second one turns up.
    struct Seen {
        std::size_t count;
        std::size_t first;
    };
    // The keys view the records' own title strings, so the tree must not change during the call.
    std::unordered_map<std::string_view, Seen> seen;
    seen.reserve(parent.childCount());
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        auto [it, added] = seen.try_emplace(parent.child(i)->record().title, Seen{1, i});
        if (added)
            continue;
        indexes[it->second.first] = 1;
        indexes[i] = ++it->second.count;
    }
    return indexes;
}

// Gives the same numbering as SiblingIndexes, but for one node. It returns the node's 1-based
// place among siblings with the same title, or 0 when the title is unique or the node has no
// parent.
std::size_t NodeResolver::SiblingIndex(const TreeNode& node) {
    const TreeNode* parent = node.parent();
    if (parent == nullptr)
        return 0;
    std::size_t before = 0, total = 0;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->record().title == node.record().title) {
            ++total;
            if (i < node.row())
                ++before;
        }
    }
    return total > 1 ? before + 1 : 0;
}

// Names at most kListedChildren children, each in the form a path step takes, with its index from
// SiblingIndexes, and then counts the rest.
void NodeResolver::AppendChildList(std::string& out, const TreeNode& node) const {
    if (!node.hasChildren()) {
        out += "it holds nothing";
        return;
    }
    out += "it holds: ";
    const std::vector<std::size_t> indexes = SiblingIndexes(node);
    const std::size_t shown = std::min(node.childCount(), kListedChildren);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ", ";
        AppendListName(out, *node.child(i), indexes[i]);
    }
    if (shown < node.childCount())
        out += ", ... (" + std::to_string(node.childCount() - shown) + " more)";
}

// A plain title is copied as stored, skipping conversion. Any other title is converted to UTF-8
// and escaped. A trailing "/" is added when HoldsRecords is true for the node.
void NodeResolver::AppendListName(std::string& out, const TreeNode& node, std::size_t index) const {
    const std::string& title = node.record().title;
    if (NodePath::IsPlainTitle(title)) {
        out += title;
        if (index > 0) {
            out += '[';
            out += std::to_string(index);
            out += ']';
        }
    } else {
        NodePath::AppendStep(out, {m_codec.ToUtf8(title), index});
    }
    if (HoldsRecords(node))
        out += '/';
}

}  // namespace quillock::cli
