// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/FileSettings.h"
#include "store/PasswordNode.h"
#include "store/RecordStamp.h"
#include "store/TreePosition.h"

namespace quillock {

class RecordStamper;
class RecordTree;
class TreeNode;

// What an edit works on: the open file's records and header settings, and what stamps the
// records it changes (none: stamps stay as they are).
struct EditTarget {
    RecordTree& tree;
    FileSettings& settings;
    RecordStamper* stamper = nullptr;
};

// One change of an open file, as a value that can be applied, reverted and applied again.
//
// An edit names the nodes it changes by their addresses. Nodes are never freed while an edit
// may still need them: a removed branch is detached from the tree and kept by the edit that
// removed it, an inserted one by its edit while that is reverted, so that undoing and redoing
// puts the very same nodes back and the addresses held by every other edit stay good. Positions
// are worked out when the edit is first applied and kept, since the journal only ever applies an
// edit to the state it was made in.
//
// Edits are made here and applied only through FileSession::Apply; records and settings they
// keep are wiped when they go.
//
// Applied with a stamper, an edit stamps what it changes (see RecordStamp): inserted, copied and
// imported records get new ids, created and changed now; a changed record gets base = its old
// changed and changed = now; a moved one keeps its id and gets changed = now. Each edit keeps the
// stamps it replaced and the ones it set, so Undo and Redo put back exactly what stood before,
// and an edit that sets stamps itself, later in the same compound, decides the final stamp.
class Edit {
  public:
    using Less = std::function<bool(const PasswordNode&, const PasswordNode&)>;

    // A new record below `parent` (null: the top level).
    static Edit Insert(TreeNode* parent, TreePosition where, PasswordNode record);
    // A copy of `source` with its whole subtree below `parent`.
    static Edit Copy(const TreeNode& source, TreeNode* parent, TreePosition where);
    // Removes the node with its subtree (kept by the edit for Undo).
    static Edit Remove(TreeNode* node);
    // Moves the node with its subtree below `newParent` (null: the top level); the node keeps
    // its address. A move into its own branch is refused when applied.
    static Edit Move(TreeNode* node, TreeNode* newParent, TreePosition where);
    // Replaces the node's record.
    static Edit SetRecord(TreeNode* node, PasswordNode record);
    // Puts the children of `parent` in the order `less` gives; equal ones keep their order.
    static Edit Sort(TreeNode* parent, const Less& less);
    // Replaces the file's header settings (password, hint, colours, custom field names).
    static Edit SetSettings(FileSettings settings);
    // Takes the top-level records of `incoming`, which is left empty, to the end of `target`'s
    // children (null: the top level).
    static Edit Import(TreeNode* target, RecordTree& incoming);
    // Gives the node exactly `stamp` (a merge gives a record the other copy's identity and
    // times); reverting puts the old stamp back.
    static Edit SetStamp(TreeNode* node, RecordStamp stamp);
    // Puts a branch built outside the tree (RecordTree::NewNode) below `parent` (null: the top
    // level). Its address is known before the edit is applied, so later edits of the same step
    // can name it.
    static Edit InsertBranch(TreeNode* parent, TreePosition where, std::unique_ptr<TreeNode> branch);
    // Several edits as one step, applied in order and reverted in reverse.
    static Edit Compound(std::vector<Edit> parts);

    Edit(Edit&&) noexcept;
    Edit& operator=(Edit&&) noexcept;
    ~Edit();

    // The name the Edit menu shows after "Undo " and "Redo " ("Delete Item", "Move").
    const std::string& Name() const noexcept { return m_name; }
    Edit&& Named(std::string name) && {
        m_name = std::move(name);
        return std::move(*this);
    }
    Edit& Named(std::string name) & {
        m_name = std::move(name);
        return *this;
    }

    // Applies the edit. Returns false, changing nothing, when it would change nothing (a record
    // set to what it holds, a move to where the node stands). Throws StoreError (InvalidEdit)
    // for an edit that names nodes the tree does not hold, changing nothing.
    bool Apply(EditTarget target);
    // Undoes an applied edit.
    void Revert(EditTarget target);
    // Applies a reverted edit again.
    void Reapply(EditTarget target);

    // The node an insert, copy or move put in place, once applied; null for other edits.
    TreeNode* Node() const noexcept;
    // The settings the last Apply, Revert or Reapply replaced, when the edit changes settings.
    const FileSettings* ReplacedSettings() const noexcept;
    // A rough count of the bytes the edit keeps (records, settings, detached branches).
    std::size_t Footprint() const;
    // Calls `record` with every record the edit keeps outside the tree (a removed branch, a
    // record it replaced) and `settings` with settings it replaced, which they may change: the
    // file's texts going to another encoding take the journal's with them.
    void VisitKept(const std::function<void(PasswordNode&)>& record,
                   const std::function<void(FileSettings&)>& settings);

    struct Step;

  private:
    explicit Edit(std::unique_ptr<Step> step, std::string name);

    std::unique_ptr<Step> m_step;
    std::string m_name;
};

}  // namespace quillock
