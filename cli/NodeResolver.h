// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/NodePath.h"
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
    // naming the children that are there; when it matches several and the step gives no index,
    // naming how to pick one; and when the index is past the last of them.
    TreeNode* Resolve(std::string_view path) const;
    TreeNode* Resolve(const std::vector<NodePath::Step>& steps) const;
    // Appends the children of `node` as `ls` shows them ("Email/", "Gmail[2]"), for messages.
    void AppendChildList(std::string& out, const TreeNode& node) const;
    // Appends a record as `ls` lists it: its title as a path element in UTF-8, "[index]" when
    // `index` is not 0, and a "/" after the root and categories.
    void AppendListName(std::string& out, const TreeNode& node, std::size_t index) const;

    // For each child of `parent`, in order: 0 when no sibling shares its title, otherwise its
    // place (from 1) among the children of that title, which is the index its path needs.
    static std::vector<std::size_t> SiblingIndexes(const TreeNode& parent);
    // The same for one record.
    static std::size_t SiblingIndex(const TreeNode& node);

    static bool HoldsRecords(const TreeNode& node) {
        return node.kind() == NodeKind::Root || node.kind() == NodeKind::Category;
    }

  private:
    const RecordTree& m_tree;
    const TextCodec& m_codec;
};

}  // namespace quillock::cli
