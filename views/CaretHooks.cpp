// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/CaretHooks.h"

#include <utility>

namespace quillock {

void CaretHooks::Set(Hook changing, Hook changed) {
    m_changing = std::move(changing);
    m_changed = std::move(changed);
}

void CaretHooks::MovedTo(TreeNode* now) {
    // Moving to the node the caret is already on runs neither hook.
    if (now == m_caret)
        return;
    TreeNode* old = m_caret;
    // The flag stops the pending edits from being stored into a record that is being removed.
    if (old != nullptr && !m_leavingRemoved && m_changing)
        m_changing(old);
    m_caret = now;
    if (m_changed)
        m_changed(now);
}

void CaretHooks::BeforeRemoval(const std::function<bool(const TreeNode*)>& removed,
                               bool currentRemoved, const std::function<void()>& moveOn) {
    if (!removed(m_caret) && !currentRemoved)
        return;
    // moveOn sets the view's current index, which comes back into MovedTo through currentChanged
    // while this flag is still set.
    m_leavingRemoved = true;
    moveOn();
    m_leavingRemoved = false;
    // No heir was left: the caret is on nothing now.
    if (m_caret != nullptr && removed(m_caret))
        Forget();
}

// Changing is skipped here, so nothing is stored into a record about to be freed.
void CaretHooks::Forget() {
    m_caret = nullptr;
    if (m_changed)
        m_changed(nullptr);
}

}  // namespace quillock
