// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Edit.h"

#include <algorithm>
#include <utility>

#include "store/RecordStamper.h"
#include "store/RecordTree.h"
#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {

namespace {

// Every refusal throws StoreError InvalidEdit with an empty path and the reason as its text.
[[noreturn]] void Refuse(const std::string& why) {
    throw StoreError(StoreError::Code::InvalidEdit, std::string(), why);
}

// The top node is refused, as is any node this tree does not own.
void RequireNode(const RecordTree& tree, const TreeNode* node) {
    if (node == nullptr || node->isTop() || !tree.Owns(node))
        Refuse("the record is not in the file");
}

// A null parent stands for the top of the tree.
TreeNode* RequireParent(RecordTree& tree, TreeNode* parent) {
    if (parent == nullptr)
        return tree.Top();
    if (!tree.Owns(parent))
        Refuse("the parent is not in the file");
    return parent;
}

// The row a new child takes at `where` among the children of `parent`.
std::size_t RowFor(const TreeNode* parent, TreePosition where) {
    // For children [A, B, C]: First gives row 0, After B gives 2, and Last gives 3.
    switch (where.where) {
        case TreePosition::Where::First:
            return 0;
        case TreePosition::Where::Last:
            return parent->childCount();
        case TreePosition::Where::After:
            if (where.sibling == nullptr || where.sibling->parent() != parent)
                Refuse("the place named is not among the parent's records");
            return where.sibling->row() + 1;
    }
    // Reached only for a value outside the enumeration; it then appends like Last.
    return parent->childCount();
}

// An estimate of the memory a branch holds: one node size plus the capacity of each text of each
// record. The branch is walked with an explicit stack instead of recursion.
std::size_t BranchBytes(const TreeNode& branch) {
    std::size_t bytes = 0;
    std::vector<const TreeNode*> pending{&branch};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        const PasswordNode& r = node->record();
        bytes += sizeof(TreeNode) + r.title.capacity() + r.userName.capacity() +
                 r.password.capacity() + r.hintQuestion.capacity() + r.hintAnswer.capacity() +
                 r.type.capacity() + r.notes.capacity();
        for (const auto& field : r.customFields)
            bytes += field.capacity();
        for (std::size_t i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    return bytes;
}

}  // namespace

// The interface shared by every kind of edit. Apply makes the change the first time, doing the
// checks, and returns false when nothing changes. Revert and Reapply then switch between the two
// states using what Apply recorded.
struct Edit::Step {
    virtual ~Step() = default;
    virtual bool Apply(EditTarget target) = 0;
    virtual void Revert(EditTarget target) = 0;
    // Applied again after a Revert: positions were worked out the first time.
    virtual void Reapply(EditTarget target) { Apply(target); }
    // The record the edit concerns, or null. Settings does the same for replaced file settings,
    // and CompoundStep asks each part for both.
    virtual TreeNode* Node() const { return nullptr; }
    virtual const FileSettings* Settings() const { return nullptr; }
    virtual std::size_t Footprint() const { return sizeof(*this); }
    // Lets a caller reach records and settings that only the step holds, such as removed branches
    // or replaced records.
    virtual void VisitKept(const std::function<void(PasswordNode&)>& /*record*/,
                           const std::function<void(FileSettings&)>& /*settings*/) {}
};

namespace {

// Puts a detached branch in place; reverting takes the same nodes out again.
struct InsertStep : Edit::Step {
    // Null stands for the top until Apply resolves it.
    TreeNode* parent;
    TreePosition where;
    std::size_t row = 0;
    std::unique_ptr<TreeNode> detached;
    // Points at the branch's root whether the tree or `detached` owns it, so Revert can find it
    // again.
    TreeNode* node;

    InsertStep(TreeNode* p, TreePosition w, std::unique_ptr<TreeNode> branch)
        : parent(p), where(w), detached(std::move(branch)), node(detached.get()) {}

    bool Apply(EditTarget t) override {
        parent = RequireParent(t.tree, parent);
        // The position is turned into a row once. Reapply uses that row and does not look for the
        // sibling named in `where` again.
        row = RowFor(parent, where);
        where = TreePosition{};
        // The branch is new to the file: its records are new ones. Undone and redone, the same
        // nodes come and go with these stamps.
        if (t.stamper != nullptr)
            t.stamper->StampBranch(*detached);
        // From here the tree owns the branch, and `detached` is empty until Revert.
        t.tree.Attach(parent, row, std::move(detached));
        return true;
    }
    void Reapply(EditTarget t) override { t.tree.Attach(parent, row, std::move(detached)); }
    void Revert(EditTarget t) override { detached = t.tree.Detach(node); }
    TreeNode* Node() const override { return node; }
    // The branch counts only while the step holds it: before the first Apply and after a Revert.
    std::size_t Footprint() const override {
        return sizeof(*this) + (detached ? BranchBytes(*detached) : 0);
    }
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>&) override {
        if (detached)
            RecordTree::ForEachDetachedRecord(*detached, record);
    }
};

struct RemoveStep : Edit::Step {
    TreeNode* node;
    TreeNode* parent = nullptr;
    std::size_t row = 0;
    std::unique_ptr<TreeNode> detached;

    explicit RemoveStep(TreeNode* n) : node(n) {}

    bool Apply(EditTarget t) override {
        // Parent and row are recorded at each Apply, so Revert puts the branch back in the same
        // place.
        RequireNode(t.tree, node);
        parent = node->parent();
        row = node->row();
        detached = t.tree.Detach(node);
        return true;
    }
    // Detaches again without checks; the node is where Revert put it.
    void Reapply(EditTarget t) override { detached = t.tree.Detach(node); }
    void Revert(EditTarget t) override { t.tree.Attach(parent, row, std::move(detached)); }
    std::size_t Footprint() const override {
        return sizeof(*this) + (detached ? BranchBytes(*detached) : 0);
    }
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>&) override {
        if (detached)
            RecordTree::ForEachDetachedRecord(*detached, record);
    }
};

// The stamps a step replaced and set on one node, for Undo and Redo to put back.
struct StampChange {
    // False when Apply had no stamper. Undo and Redo then leave the stamp alone.
    bool made = false;
    RecordStamp before;
    RecordStamp after;

    // Sets the node's stamp to `before` as changed by `change`, when there is a stamper.
    template <typename Change>
    void Make(EditTarget t, TreeNode& node, Change&& change) {
        made = t.stamper != nullptr;
        if (!made)
            return;
        before = node.stamp();
        after = before;
        // The change works on a copy, so `before` keeps the stamp as it was.
        change(after, t.stamper->Now());
        RecordTree::SetStamp(node, after);
    }
    void Undo(TreeNode& node) const {
        if (made)
            RecordTree::SetStamp(node, before);
    }
    void Redo(TreeNode& node) const {
        if (made)
            RecordTree::SetStamp(node, after);
    }
};

struct MoveStep : Edit::Step {
    TreeNode* node;
    TreeNode* toParent;
    TreePosition where;
    std::size_t toRow = 0;
    TreeNode* fromParent = nullptr;
    std::size_t fromRow = 0;

    MoveStep(TreeNode* n, TreeNode* p, TreePosition w) : node(n), toParent(p), where(w) {}

    bool Apply(EditTarget t) override {
        RequireNode(t.tree, node);
        toParent = RequireParent(t.tree, toParent);
        // Moving a node under itself or under one of its descendants would cut the branch off from
        // the tree.
        if (toParent->isWithin(node))
            Refuse("a record cannot move into its own branch");
        fromParent = node->parent();
        fromRow = node->row();
        std::size_t row = RowFor(toParent, where);
        // The row counts once the node has left its old place.
        if (toParent == fromParent && row > fromRow)
            --row;
        toRow = row;
        // A Move that reports no change sets no stamp, and the step is dropped.
        if (!t.tree.Move(node, toParent, toRow))
            return false;
        // The record keeps its identity; its new place is a change a merge weighs by time.
        stamps.Make(t, *node, [](RecordStamp& s, std::int64_t now) { s.changed = now; });
        return true;
    }
    void Reapply(EditTarget t) override {
        t.tree.Move(node, toParent, toRow);
        stamps.Redo(*node);
    }
    void Revert(EditTarget t) override {
        t.tree.Move(node, fromParent, fromRow);
        stamps.Undo(*node);
    }
    TreeNode* Node() const override { return node; }

    StampChange stamps;
};

// Swaps the node's record with the one kept here, so the same step serves both ways.
struct RecordStep : Edit::Step {
    TreeNode* node;
    // Before Apply this holds the new record; after Apply it holds the record that was replaced.
    // Each swap trades the two.
    PasswordNode other;

    RecordStep(TreeNode* n, PasswordNode r) : node(n), other(std::move(r)) {}
    // The kept record is wiped when the step is destroyed.
    ~RecordStep() override { WipeRecord(other); }

    StampChange stamps;

    bool Apply(EditTarget t) override {
        RequireNode(t.tree, node);
        // An unchanged record makes no step and no new stamp.
        if (node->record() == other)
            return false;
        t.tree.SwapRecord(node, other);
        stamps.Make(t, *node, [](RecordStamp& s, std::int64_t now) {
            s.base = s.changed;
            s.changed = now;
        });
        return true;
    }
    void Reapply(EditTarget t) override {
        t.tree.SwapRecord(node, other);
        stamps.Redo(*node);
    }
    void Revert(EditTarget t) override {
        t.tree.SwapRecord(node, other);
        stamps.Undo(*node);
    }
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>&) override {
        record(other);
    }
    std::size_t Footprint() const override {
        std::size_t bytes = sizeof(*this) + other.title.capacity() + other.userName.capacity() +
                            other.password.capacity() + other.hintQuestion.capacity() +
                            other.hintAnswer.capacity() + other.type.capacity() +
                            other.notes.capacity();
        for (const auto& field : other.customFields)
            bytes += field.capacity();
        return bytes;
    }
};

// Swaps the node's stamp with the one kept here, like RecordStep does with the record.
struct StampStep : Edit::Step {
    TreeNode* node;
    RecordStamp other;

    // Does not use StampChange or the stamper: the stamp given is itself the change.
    StampStep(TreeNode* n, RecordStamp s) : node(n), other(s) {}

    void Swap() {
        const RecordStamp old = node->stamp();
        RecordTree::SetStamp(*node, other);
        other = old;
    }
    bool Apply(EditTarget t) override {
        RequireNode(t.tree, node);
        if (node->stamp() == other)
            return false;
        Swap();
        return true;
    }
    void Reapply(EditTarget) override { Swap(); }
    void Revert(EditTarget) override { Swap(); }
};

struct ReorderStep : Edit::Step {
    TreeNode* parent;
    Edit::Less less;
    // After Apply, this holds whichever arrangement is not in the tree at the moment.
    std::vector<TreeNode*> order;

    ReorderStep(TreeNode* p, Edit::Less l) : parent(p), less(std::move(l)) {}

    // Puts `order` in place and keeps the arrangement it replaced. Calling it again restores the
    // earlier one, which is why Revert and Reapply both just call it.
    void Swap(EditTarget t) {
        std::vector<TreeNode*> before;
        before.reserve(parent->childCount());
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            before.push_back(parent->child(i));
        t.tree.Reorder(parent, order);
        order = std::move(before);
    }
    bool Apply(EditTarget t) override {
        parent = RequireParent(t.tree, parent);
        order.clear();
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            order.push_back(parent->child(i));
        const std::vector<TreeNode*> before = order;
        // stable_sort keeps records that compare equal in their present order. Sorting a list that
        // is already sorted changes nothing, so Apply returns false.
        std::stable_sort(order.begin(), order.end(), [&](const TreeNode* a, const TreeNode* b) {
            return less(a->record(), b->record());
        });
        less = nullptr;  // the order is what counts from now on
        if (order == before)
            return false;
        Swap(t);
        return true;
    }
    void Reapply(EditTarget t) override { Swap(t); }
    void Revert(EditTarget t) override { Swap(t); }
    std::size_t Footprint() const override {
        return sizeof(*this) + order.capacity() * sizeof(TreeNode*);
    }
};

struct SettingsStep : Edit::Step {
    FileSettings other;

    explicit SettingsStep(FileSettings s) : other(std::move(s)) {}
    // The kept settings have their secrets wiped when the step is destroyed.
    ~SettingsStep() override { WipeSecrets(other); }

    bool Apply(EditTarget t) override {
        if (t.settings == other)
            return false;
        std::swap(t.settings, other);
        return true;
    }
    void Reapply(EditTarget t) override { std::swap(t.settings, other); }
    void Revert(EditTarget t) override { std::swap(t.settings, other); }
    // After Apply, these are the settings that were replaced.
    const FileSettings* Settings() const override { return &other; }
    std::size_t Footprint() const override { return sizeof(*this); }
    void VisitKept(const std::function<void(PasswordNode&)>&,
                   const std::function<void(FileSettings&)>& settings) override {
        settings(other);
    }
};

// Appends top-level branches handed over from another tree after the existing children of
// `target`.
struct ImportStep : Edit::Step {
    TreeNode* target;
    std::size_t row = 0;
    std::size_t count = 0;
    std::vector<std::unique_ptr<TreeNode>> detached;

    ImportStep(TreeNode* t, std::vector<std::unique_ptr<TreeNode>> branches)
        : target(t), detached(std::move(branches)) {}

    bool Apply(EditTarget t) override {
        target = RequireParent(t.tree, target);
        if (detached.empty())
            return false;
        // Appending at the end puts the branches at rows row to row+count-1, which is the range
        // Revert takes out again.
        row = target->childCount();
        count = detached.size();
        // Imported records are new to the file, wherever they came from.
        if (t.stamper != nullptr) {
            for (const auto& branch : detached)
                t.stamper->StampBranch(*branch);
        }
        t.tree.AttachRange(target, row, detached);
        return true;
    }
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>&) override {
        for (const auto& branch : detached)
            RecordTree::ForEachDetachedRecord(*branch, record);
    }
    void Reapply(EditTarget t) override { t.tree.AttachRange(target, row, detached); }
    void Revert(EditTarget t) override { detached = t.tree.DetachRange(target, row, count); }
    std::size_t Footprint() const override {
        std::size_t bytes = sizeof(*this);
        for (const auto& branch : detached)
            bytes += BranchBytes(*branch);
        return bytes;
    }
};

// Applies a list of edits as one, under one name, so Revert and Reapply treat them as a single
// step.
struct CompoundStep : Edit::Step {
    std::vector<Edit> parts;

    explicit CompoundStep(std::vector<Edit> p) : parts(std::move(p)) {}

    bool Apply(EditTarget t) override {
        // Parts that change nothing are dropped, so that Undo and Redo skip them; a part that
        // throws rolls the ones before it back, leaving everything as it was.
        std::vector<Edit> applied;
        try {
            for (Edit& part : parts) {
                if (part.Apply(t))
                    applied.push_back(std::move(part));
            }
        } catch (...) {
            // Parts are reverted newest first, so each one sees the tree as it left it.
            for (auto it = applied.rbegin(); it != applied.rend(); ++it)
                it->Revert(t);
            throw;
        }
        parts = std::move(applied);
        return !parts.empty();
    }
    void Reapply(EditTarget t) override {
        // Forward order, the same order as the first Apply.
        for (Edit& part : parts)
            part.Reapply(t);
    }
    void Revert(EditTarget t) override {
        // Newest first, the reverse of Reapply, for the same reason as the rollback.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            it->Revert(t);
    }
    TreeNode* Node() const override {
        // The last part that names a node wins, since it is the latest change.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (TreeNode* node = it->Node())
                return node;
        }
        return nullptr;
    }
    const FileSettings* Settings() const override {
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (const FileSettings* settings = it->ReplacedSettings())
                return settings;
        }
        return nullptr;
    }
    std::size_t Footprint() const override {
        std::size_t bytes = sizeof(*this);
        for (const Edit& part : parts)
            bytes += part.Footprint();
        return bytes;
    }
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>& settings) override {
        for (Edit& part : parts)
            part.VisitKept(record, settings);
    }
};

}  // namespace

// Edits are made only through the factories below. Each gives a step and the name shown for it.
Edit::Edit(std::unique_ptr<Step> step, std::string name)
    : m_step(std::move(step)), m_name(std::move(name)) {}
Edit::Edit(Edit&&) noexcept = default;
Edit& Edit::operator=(Edit&&) noexcept = default;
Edit::~Edit() = default;

Edit Edit::Insert(TreeNode* parent, TreePosition where, PasswordNode record) {
    // A fresh node that holds the record. Apply stamps it as new when there is a stamper.
    return Edit(std::make_unique<InsertStep>(parent, where, RecordTree::NewNode(std::move(record))),
                "Add");
}

Edit Edit::Copy(const TreeNode& source, TreeNode* parent, TreePosition where) {
    // A copy of the whole branch, inserted like a new one and stamped as new records.
    return Edit(std::make_unique<InsertStep>(parent, where, RecordTree::CloneBranch(source)),
                "Copy");
}

Edit Edit::Remove(TreeNode* node) {
    return Edit(std::make_unique<RemoveStep>(node), "Delete");
}

Edit Edit::Move(TreeNode* node, TreeNode* newParent, TreePosition where) {
    return Edit(std::make_unique<MoveStep>(node, newParent, where), "Move");
}

Edit Edit::SetRecord(TreeNode* node, PasswordNode record) {
    return Edit(std::make_unique<RecordStep>(node, std::move(record)), "Edit");
}

Edit Edit::Sort(TreeNode* parent, const Less& less) {
    return Edit(std::make_unique<ReorderStep>(parent, less), "Sort");
}

Edit Edit::SetSettings(FileSettings settings) {
    return Edit(std::make_unique<SettingsStep>(std::move(settings)), "File Settings");
}

Edit Edit::Import(TreeNode* target, RecordTree& incoming) {
    // The top-level branches of `incoming` are handed to the step when the edit is made, before
    // any Apply.
    return Edit(std::make_unique<ImportStep>(target, incoming.TakeTopLevel()), "Import");
}

Edit Edit::SetStamp(TreeNode* node, RecordStamp stamp) {
    return Edit(std::make_unique<StampStep>(node, stamp), "Edit");
}

Edit Edit::InsertBranch(TreeNode* parent, TreePosition where, std::unique_ptr<TreeNode> branch) {
    // A branch that still has a parent belongs to a tree. Only a detached root can be inserted.
    if (!branch || branch->parent() != nullptr)
        Refuse("the branch to insert is already in a tree");
    return Edit(std::make_unique<InsertStep>(parent, where, std::move(branch)), "Add");
}

Edit Edit::Compound(std::vector<Edit> parts) {
    // The compound takes the first part's name. An empty list gives an empty name, and its Apply
    // returns false.
    std::string name = parts.empty() ? std::string() : parts.front().Name();
    return Edit(std::make_unique<CompoundStep>(std::move(parts)), std::move(name));
}

bool Edit::Apply(EditTarget target) {
    return m_step->Apply(target);
}

void Edit::Revert(EditTarget target) {
    m_step->Revert(target);
}

void Edit::Reapply(EditTarget target) {
    m_step->Reapply(target);
}

TreeNode* Edit::Node() const noexcept {
    // A moved-from Edit has no step and reports nothing.
    return m_step ? m_step->Node() : nullptr;
}

const FileSettings* Edit::ReplacedSettings() const noexcept {
    return m_step ? m_step->Settings() : nullptr;
}

void Edit::VisitKept(const std::function<void(PasswordNode&)>& record,
                     const std::function<void(FileSettings&)>& settings) {
    if (m_step)
        m_step->VisitKept(record, settings);
}

std::size_t Edit::Footprint() const {
    // Adds the object itself, its name, and whatever the step holds, using the estimates of
    // BranchBytes.
    return sizeof(*this) + m_name.capacity() + (m_step ? m_step->Footprint() : 0);
}

}  // namespace quillock
