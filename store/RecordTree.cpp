// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordTree.h"

#include <algorithm>

#include "store/Secrets.h"

namespace quillock {

// The top node holds an empty record and is not counted in m_count; record edits on it are
// ignored.
RecordTree::RecordTree() : m_top(new TreeNode(PasswordNode{})) {}

RecordTree::~RecordTree() = default;

// Climbs parent links to the root; a detached branch ends at a node other than m_top and is not
// owned.
bool RecordTree::Owns(const TreeNode* node) const noexcept {
    if (node == nullptr)
        return false;
    while (node->parent() != nullptr)
        node = node->parent();
    return node == m_top.get();
}

TreeNode* RecordTree::Insert(TreeNode* parent, TreePosition position, const PasswordNode& record) {
    return Insert(parent, position, PasswordNode(record));
}

TreeNode* RecordTree::Insert(TreeNode* parent, TreePosition position, PasswordNode&& record) {
    if (parent == nullptr)
        parent = m_top.get();
    // Ownership is the caller's promise: checking it walks to the top, and loads insert every
    // record through here.
    std::size_t row = parent->childCount();
    // Last appends. Example: with three children, First gives row 0 and After the sibling at row 1
    // gives row 2, the old row 2 becoming 3 when rows are renumbered.
    switch (position.where) {
        case TreePosition::Where::First:
            row = 0;
            break;
        case TreePosition::Where::Last:
            break;
        case TreePosition::Where::After:
            // A sibling under another parent rejects the insert; nothing is changed or notified.
            if (position.sibling == nullptr || position.sibling->parent() != parent)
                return nullptr;
            row = position.sibling->row() + 1;
            break;
    }
    std::unique_ptr<TreeNode> node(new TreeNode(std::move(record)));
    node->m_parent = parent;
    TreeNode* raw = node.get();
    // Listeners hear Before while the tree still has its old shape and After once rows and count
    // are up to date; each structural change below keeps this bracket.
    Notify([&](TreeListener& l) { l.BeforeInsert(parent, row, row); });
    parent->m_children.insert(parent->m_children.begin() + static_cast<std::ptrdiff_t>(row),
                              std::move(node));
    parent->renumberFrom(row);
    ++m_count;
    Notify([&](TreeListener& l) { l.AfterInsert(parent, row, row); });
    return raw;
}

TreeNode* RecordTree::AppendNode(TreeNode* parent, std::unique_ptr<TreeNode> node) {
    if (parent == nullptr)
        parent = m_top.get();
    const std::size_t row = parent->childCount();
    // Appended at the end, so the row is set directly and no sibling needs renumbering.
    node->m_parent = parent;
    node->m_row = row;
    TreeNode* raw = node.get();
    Notify([&](TreeListener& l) { l.BeforeInsert(parent, row, row); });
    parent->m_children.push_back(std::move(node));
    ++m_count;
    Notify([&](TreeListener& l) { l.AfterInsert(parent, row, row); });
    return raw;
}

// Counts the node and all its descendants through a work list instead of recursion.
std::size_t RecordTree::SubtreeSize(const TreeNode& node) {
    std::size_t size = 0;
    std::vector<const TreeNode*> pending{&node};
    while (!pending.empty()) {
        const TreeNode* n = pending.back();
        pending.pop_back();
        ++size;
        for (const auto& child : n->m_children)
            pending.push_back(child.get());
    }
    return size;
}

void RecordTree::Remove(TreeNode* node) {
    if (node == nullptr || node->isTop() || !Owns(node))
        return;
    TreeNode* parent = node->parent();
    const std::size_t row = node->row();
    // Measured before the branch is destroyed, so m_count drops by the whole branch.
    const std::size_t size = SubtreeSize(*node);
    Notify([&](TreeListener& l) { l.BeforeRemove(parent, row, row); });
    std::unique_ptr<TreeNode> doomed = std::move(parent->m_children[row]);
    parent->m_children.erase(parent->m_children.begin() + static_cast<std::ptrdiff_t>(row));
    parent->renumberFrom(row);
    m_count -= size;
    // The branch is destroyed after leaving the tree and before AfterRemove is sent.
    doomed.reset();
    Notify([&](TreeListener& l) { l.AfterRemove(parent, row, row); });
}

void RecordTree::Clear() {
    Notify([](TreeListener& l) { l.BeforeReset(); });
    // The new empty top is in place before the old nodes are destroyed.
    std::unique_ptr<TreeNode> old = std::move(m_top);
    m_top.reset(new TreeNode(PasswordNode{}));
    m_count = 0;
    old.reset();
    Notify([](TreeListener& l) { l.AfterReset(); });
}

void RecordTree::ReplaceWith(RecordTree& other) {
    if (&other == this)
        return;
    Notify([](TreeListener& l) { l.BeforeReset(); });
    std::unique_ptr<TreeNode> old = std::move(m_top);
    // Takes the other tree's nodes and count; the other gets a fresh empty top so it stays usable.
    m_top = std::move(other.m_top);
    m_count = other.m_count;
    other.m_top.reset(new TreeNode(PasswordNode{}));
    other.m_count = 0;
    old.reset();
    Notify([](TreeListener& l) { l.AfterReset(); });
}

bool RecordTree::AdoptChildren(TreeNode* parent, RecordTree& other) {
    if (parent == nullptr)
        parent = m_top.get();
    if (!Owns(parent) || &other == this)
        return false;
    // Returning here also keeps `last` from wrapping below `first` when nothing comes in.
    if (other.Empty())
        return true;
    auto& incoming = other.m_top->m_children;
    const std::size_t first = parent->childCount();
    // Example: a parent with 2 children adopting 3 gives rows 2 to 4.
    const std::size_t last = first + incoming.size() - 1;
    Notify([&](TreeListener& l) { l.BeforeInsert(parent, first, last); });
    for (auto& node : incoming) {
        node->m_parent = parent;
        parent->m_children.push_back(std::move(node));
    }
    incoming.clear();
    parent->renumberFrom(first);
    // other.m_count already counts every adopted node at any depth.
    m_count += other.m_count;
    other.m_count = 0;
    Notify([&](TreeListener& l) { l.AfterInsert(parent, first, last); });
    return true;
}

std::unique_ptr<TreeNode> RecordTree::Detach(TreeNode* node) {
    if (node == nullptr || node->isTop() || !Owns(node))
        return nullptr;
    // Returned with a null parent; the caller owns the branch.
    std::vector<std::unique_ptr<TreeNode>> taken = DetachRange(node->parent(), node->row(), 1);
    return std::move(taken.front());
}

TreeNode* RecordTree::Attach(TreeNode* parent, std::size_t row, std::unique_ptr<TreeNode> branch) {
    if (!branch)
        return nullptr;
    TreeNode* raw = branch.get();
    std::vector<std::unique_ptr<TreeNode>> one;
    one.push_back(std::move(branch));
    AttachRange(parent, row, one);
    return raw;
}

void RecordTree::AttachRange(TreeNode* parent, std::size_t row,
                             std::vector<std::unique_ptr<TreeNode>>& branches) {
    if (parent == nullptr)
        parent = m_top.get();
    if (branches.empty())
        return;
    // A row past the end appends.
    row = std::min(row, parent->childCount());
    std::size_t size = 0;
    // Summed before the move, since the vector is emptied below.
    for (const auto& branch : branches)
        size += SubtreeSize(*branch);
    const std::size_t last = row + branches.size() - 1;
    Notify([&](TreeListener& l) { l.BeforeInsert(parent, row, last); });
    for (auto& branch : branches)
        branch->m_parent = parent;
    parent->m_children.insert(parent->m_children.begin() + static_cast<std::ptrdiff_t>(row),
                              std::make_move_iterator(branches.begin()),
                              std::make_move_iterator(branches.end()));
    branches.clear();
    parent->renumberFrom(row);
    m_count += size;
    Notify([&](TreeListener& l) { l.AfterInsert(parent, row, last); });
}

std::vector<std::unique_ptr<TreeNode>> RecordTree::DetachRange(TreeNode* parent, std::size_t row,
                                                               std::size_t count) {
    if (parent == nullptr)
        parent = m_top.get();
    std::vector<std::unique_ptr<TreeNode>> taken;
    if (count == 0 || row >= parent->childCount())
        return taken;
    // Example: with five children, row 3 and count 10 take rows 3 and 4 only.
    count = std::min(count, parent->childCount() - row);
    const std::size_t last = row + count - 1;
    Notify([&](TreeListener& l) { l.BeforeRemove(parent, row, last); });
    auto first = parent->m_children.begin() + static_cast<std::ptrdiff_t>(row);
    auto end = first + static_cast<std::ptrdiff_t>(count);
    taken.assign(std::make_move_iterator(first), std::make_move_iterator(end));
    parent->m_children.erase(first, end);
    parent->renumberFrom(row);
    for (auto& branch : taken) {
        branch->m_parent = nullptr;
        // Each taken branch is subtracted with all its descendants.
        m_count -= SubtreeSize(*branch);
    }
    Notify([&](TreeListener& l) { l.AfterRemove(parent, row, last); });
    return taken;
}

bool RecordTree::Move(TreeNode* node, TreeNode* newParent, std::size_t row) {
    if (newParent == nullptr)
        newParent = m_top.get();
    if (node == nullptr || node->isTop() || !Owns(node) || !Owns(newParent) ||
        newParent->isWithin(node))
        return false;
    TreeNode* oldParent = node->parent();
    const std::size_t from = node->row();
    // Within one parent the node leaves its slot first, so one slot fewer is open. Example:
    // children A, B, C and Move(A, same parent, 9) clamps to row 2, giving B, C, A.
    const std::size_t room = newParent->childCount() - (oldParent == newParent ? 1 : 0);
    row = std::min(row, room);
    // Moving to where it already is changes nothing and sends no notification.
    if (oldParent == newParent && row == from)
        return false;
    Notify([&](TreeListener& l) { l.BeforeMove(oldParent, from, newParent, row); });
    std::unique_ptr<TreeNode> moving = std::move(oldParent->m_children[from]);
    oldParent->m_children.erase(oldParent->m_children.begin() + static_cast<std::ptrdiff_t>(from));
    oldParent->renumberFrom(from);
    moving->m_parent = newParent;
    newParent->m_children.insert(newParent->m_children.begin() + static_cast<std::ptrdiff_t>(row),
                                 std::move(moving));
    // Within one parent both the old and new slots shift rows, so renumbering starts at the
    // smaller.
    newParent->renumberFrom(oldParent == newParent ? std::min(from, row) : row);
    Notify([&](TreeListener& l) { l.AfterMove(oldParent, from, newParent, row); });
    return true;
}

void RecordTree::Reorder(TreeNode* parent, const std::vector<TreeNode*>& order) {
    if (parent == nullptr)
        parent = m_top.get();
    // A list of the wrong length, or naming a null node or a node from elsewhere, leaves the order
    // untouched.
    if (order.size() != parent->childCount())
        return;
    for (const TreeNode* node : order) {
        if (node == nullptr || node->parent() != parent)
            return;
    }
    Notify([&](TreeListener& l) { l.BeforeReorder(parent); });
    std::vector<std::unique_ptr<TreeNode>> old = std::move(parent->m_children);
    parent->m_children.clear();
    for (TreeNode* node : order)
        parent->m_children.push_back(std::move(old[node->row()]));
    parent->renumberFrom(0);
    Notify([&](TreeListener& l) { l.AfterReorder(parent); });
}

// Exchanges the record in place, leaving the old one in `record` for the caller.
void RecordTree::SwapRecord(TreeNode* node, PasswordNode& record) {
    if (node == nullptr || node->isTop())
        return;
    Notify([&](TreeListener& l) { l.BeforeRecordChange(node); });
    std::swap(node->m_record, record);
    Notify([&](TreeListener& l) { l.AfterRecordChange(node); });
}

// NewNode, AppendDetached and CloneBranch build branches outside any tree, with no notifications
// and no change to m_count; AttachRange counts them when attached.
std::unique_ptr<TreeNode> RecordTree::NewNode(PasswordNode record) {
    return std::unique_ptr<TreeNode>(new TreeNode(std::move(record)));
}

TreeNode* RecordTree::AppendDetached(TreeNode& parent, std::unique_ptr<TreeNode> child) {
    child->m_parent = &parent;
    child->m_row = parent.m_children.size();
    parent.m_children.push_back(std::move(child));
    return parent.m_children.back().get();
}

void RecordTree::ForEachDetachedRecord(TreeNode& branch,
                                       const std::function<void(PasswordNode&)>& visit) {
    // Visits every record of the branch, its own first, without notifications.
    std::vector<TreeNode*> pending{&branch};
    while (!pending.empty()) {
        TreeNode* node = pending.back();
        pending.pop_back();
        visit(node->m_record);
        for (const auto& child : node->m_children)
            pending.push_back(child.get());
    }
}

std::unique_ptr<TreeNode> RecordTree::CloneBranch(const TreeNode& source) {
    std::unique_ptr<TreeNode> copy = NewNode(source.record());
    // Level by level through a work list, so any depth is safe.
    std::vector<std::pair<const TreeNode*, TreeNode*>> pending{{&source, copy.get()}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& child : from->m_children) {
            // Only nodes with children go on the list; a leaf is fully copied by this append.
            TreeNode* childCopy = AppendDetached(*to, NewNode(child->record()));
            if (child->hasChildren())
                pending.emplace_back(child.get(), childCopy);
        }
    }
    return copy;
}

std::vector<std::unique_ptr<TreeNode>> RecordTree::TakeTopLevel() {
    // Sends no notifications; the taken nodes get null parents and the count drops to zero.
    std::vector<std::unique_ptr<TreeNode>> taken = std::move(m_top->m_children);
    m_top->m_children.clear();
    for (auto& node : taken)
        node->m_parent = nullptr;
    m_count = 0;
    return taken;
}

void RecordTree::SetRecord(TreeNode* node, PasswordNode record) {
    // Swapped rather than assigned, so the old texts end up in `record` and are wiped there
    // instead of being freed as they are.
    EditRecord(node, [&](PasswordNode& r) { std::swap(r, record); });
    WipeRecord(record);
}

void RecordTree::EditRecord(TreeNode* node, const std::function<void(PasswordNode&)>& edit) {
    // Null and the top are ignored, with no notification.
    if (node == nullptr || node->isTop())
        return;
    Notify([&](TreeListener& l) { l.BeforeRecordChange(node); });
    edit(node->m_record);
    Notify([&](TreeListener& l) { l.AfterRecordChange(node); });
}

void RecordTree::SortChildren(
    TreeNode* parent, const std::function<bool(const PasswordNode&, const PasswordNode&)>& less) {
    if (parent == nullptr)
        parent = m_top.get();
    // Fewer than two children can't change order, so no notifications are sent.
    if (parent->childCount() < 2)
        return;
    Notify([&](TreeListener& l) { l.BeforeReorder(parent); });
    // Stable, so records that compare equal keep their current order.
    std::stable_sort(parent->m_children.begin(), parent->m_children.end(),
                     [&](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) {
                         return less(a->m_record, b->m_record);
                     });
    parent->renumberFrom(0);
    Notify([&](TreeListener& l) { l.AfterReorder(parent); });
}

void RecordTree::AddListener(TreeListener* listener) const {
    // Null and already registered listeners are ignored, so each is told once per change.
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void RecordTree::RemoveListener(TreeListener* listener) const {
    // Removes every copy of the pointer; a listener never added is ignored.
    std::erase(m_listeners, listener);
}

void RecordTree::ForEachPreOrder(
    const std::function<void(const TreeNode&, std::size_t depth)>& visit) const {
    // Each frame is a sibling chain being walked: its parent and the next child to visit.
    struct Frame {
        const TreeNode* parent;
        std::size_t next;
    };
    // Depth 0 is a child of the top; the top itself is never visited. Example: A with child B,
    // then C, are visited as A at 0, B at 1, C at 0.
    std::vector<Frame> stack{{m_top.get(), 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.parent->childCount()) {
            stack.pop_back();
            continue;
        }
        // next advances before the push, which can move the stack's frames; returning to this
        // frame then resumes at the following sibling.
        const TreeNode* node = frame.parent->m_children[frame.next++].get();
        visit(*node, stack.size() - 1);
        if (node->hasChildren())
            stack.push_back({node, 0});
    }
}

}  // namespace quillock
