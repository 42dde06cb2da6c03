// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace quillock {

class TreeNode;

// The tree caret's bargain with the other panes. Before the caret leaves a record, `changing`
// lets them store their pending edits into it; once the caret is on a record, `changed` lets
// them load it (null: nothing is selected, the panes empty themselves and store nothing). A
// record that is being removed is never handed to `changing`: its pending edits go with it.
class CaretHooks {
  public:
    using Hook = std::function<void(TreeNode*)>;

    void Set(Hook changing, Hook changed);
    // The record the panes show, whose pending edits belong to it.
    TreeNode* Caret() const { return m_caret; }

    // The view's current record is now `now` (null for none).
    void MovedTo(TreeNode* now);
    // Records are about to be removed; `removed` tells which. When the caret (or the view's
    // current record, `currentRemoved`) is among them, `moveOn` moves the view's current record
    // to its heir while every record still exists, without storing into the one that goes.
    void BeforeRemoval(const std::function<bool(const TreeNode*)>& removed, bool currentRemoved,
                       const std::function<void()>& moveOn);
    // Every record is about to go: the panes let go of theirs.
    void Forget();
    // A new tree: the caret is on nothing, and nobody needs telling.
    void Reset() { m_caret = nullptr; }

  private:
    TreeNode* m_caret = nullptr;
    // Set while the caret leaves a record that is being removed.
    bool m_leavingRemoved = false;
    Hook m_changing;
    Hook m_changed;
};

}  // namespace quillock
