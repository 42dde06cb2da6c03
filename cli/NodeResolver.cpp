#include "cli/NodeResolver.h"

#include <algorithm>
#include <optional>

#include "cli/CliError.h"
#include "cli/NodePath.h"

namespace quillock::cli {
namespace {

// Messages about a category with thousands of children name only the first few.
constexpr std::size_t kListedChildren = 20;

}  // namespace

TreeNode* NodeResolver::Root() const {
    TreeNode* root = m_tree.FirstRoot();
    if (root == nullptr)
        throw CliError::Failure("the file holds no records, not even a root");
    return root;
}

TreeNode* NodeResolver::Resolve(std::string_view path) const {
    return Resolve(NodePath::Parse(path));
}

TreeNode* NodeResolver::Resolve(const std::vector<std::string>& titles) const {
    TreeNode* node = Root();
    for (std::size_t depth = 0; depth < titles.size(); ++depth) {
        // A title the code page cannot hold cannot be in the file; it matches nothing.
        const std::optional<std::string> wanted = m_codec.TryToFile(titles[depth]);
        TreeNode* found = nullptr;
        std::size_t matches = 0;
        for (std::size_t i = 0; wanted && i < node->childCount(); ++i) {
            if (node->child(i)->record().title == *wanted) {
                if (matches++ == 0)
                    found = node->child(i);
            }
        }
        if (matches == 0) {
            std::string message = "no node '";
            NodePath::AppendEscaped(message, titles[depth]);
            message += "' below '" + NodePath::Format(titles, depth) + "'; ";
            AppendChildList(message, *node);
            throw CliError::Failure(message);
        }
        if (matches > 1) {
            throw CliError::Failure("'" + NodePath::Format(titles, depth + 1) + "' matches " +
                                    std::to_string(matches) + " nodes");
        }
        node = found;
    }
    return node;
}

void NodeResolver::AppendChildList(std::string& out, const TreeNode& node) const {
    if (!node.hasChildren()) {
        out += "it holds nothing";
        return;
    }
    out += "it holds: ";
    const std::size_t shown = std::min(node.childCount(), kListedChildren);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ", ";
        AppendListName(out, *node.child(i));
    }
    if (shown < node.childCount())
        out += ", ... (" + std::to_string(node.childCount() - shown) + " more)";
}

void NodeResolver::AppendListName(std::string& out, const TreeNode& node) const {
    NodePath::AppendEscaped(out, m_codec.ToUtf8(node.record().title));
    if (HoldsRecords(node))
        out += '/';
}

}  // namespace quillock::cli
