#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/TextCodec.h"
#include "store/RecordTree.h"

namespace quillock::cli {

// Finds records of a tree by path (see NodePath). Paths start at the file's root record, the
// first top-level record; records that a damaged file put beside it cannot be reached.
class NodeResolver {
  public:
    NodeResolver(const RecordTree& tree, const TextCodec& codec) : m_tree(tree), m_codec(codec) {}

    // The root record. Throws CliError when the file holds no records at all.
    TreeNode* Root() const;
    // The record a path names. Throws CliError when a title along the way matches no child,
    // naming the children that are there, or more than one, since a path must be unambiguous.
    TreeNode* Resolve(std::string_view path) const;
    TreeNode* Resolve(const std::vector<std::string>& titles) const;
    // Appends the children of `node` as `ls` shows them ("Email/", "Gmail"), for messages.
    void AppendChildList(std::string& out, const TreeNode& node) const;
    // A title as a path element in UTF-8, with a "/" after the root and categories.
    void AppendListName(std::string& out, const TreeNode& node) const;

    static bool HoldsRecords(const TreeNode& node) {
        return node.kind() == NodeKind::Root || node.kind() == NodeKind::Category;
    }

  private:
    const RecordTree& m_tree;
    const TextCodec& m_codec;
};

}  // namespace quillock::cli
