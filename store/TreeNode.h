// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "store/PasswordNode.h"
#include "store/RecordStamp.h"

namespace quillock {

class RecordTree;

// One node of the record tree. It owns its record and its children, in sibling order. A node's
// address is its handle: it stays valid until the node is removed from its tree.
class TreeNode {
  public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    ~TreeNode();

    const PasswordNode& record() const noexcept { return m_record; }
    NodeKind kind() const noexcept { return m_record.kind; }
    // The record's identity and times; empty for records of files that keep none.
    const RecordStamp& stamp() const noexcept { return m_stamp; }

    // The hidden top node of a tree has no parent; top-level records have it as their parent.
    TreeNode* parent() const noexcept { return m_parent; }
    bool isTop() const noexcept { return m_parent == nullptr; }

    std::size_t childCount() const noexcept { return m_children.size(); }
    bool hasChildren() const noexcept { return !m_children.empty(); }
    TreeNode* child(std::size_t i) const noexcept {
        return i < m_children.size() ? m_children[i].get() : nullptr;
    }
    TreeNode* firstChild() const noexcept { return child(0); }
    // Position among its siblings.
    std::size_t row() const noexcept { return m_row; }
    TreeNode* nextSibling() const noexcept {
        return m_parent ? m_parent->child(m_row + 1) : nullptr;
    }
    TreeNode* previousSibling() const noexcept {
        return m_parent && m_row > 0 ? m_parent->child(m_row - 1) : nullptr;
    }

    // True when `ancestor` is this node or lies on the way from it up to the top.
    bool isWithin(const TreeNode* ancestor) const noexcept;

  private:
    friend class RecordTree;
    explicit TreeNode(PasswordNode&& record) : m_record(std::move(record)) {}
    void renumberFrom(std::size_t first) noexcept;

    PasswordNode m_record;
    RecordStamp m_stamp;
    TreeNode* m_parent = nullptr;
    std::size_t m_row = 0;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

}  // namespace quillock
