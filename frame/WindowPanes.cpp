// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/WindowPanes.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"

namespace quillock {

// Keeps only references to the window and the three views, so they must outlive this object;
// `refresh` may be empty, and Refresh then does nothing.
WindowPanes::WindowPanes(QMainWindow& window, CPasswordTreeView& tree, CPasswordListView& list,
                         CNotesView& notes, std::function<void()> refresh)
    : m_window(window), m_tree(tree), m_list(list), m_notes(notes), m_refresh(std::move(refresh)) {}

QWidget* WindowPanes::Window() const {
    return &m_window;
}

TreeNode* WindowPanes::SelectedNode() const {
    return m_tree.SelectedNode();
}

void WindowPanes::SelectNode(TreeNode* node) {
    m_tree.SelectNode(node);
}

void WindowPanes::ExpandAll() {
    m_tree.ExpandAllNodes();
}

// Expands the whole subtree under the selected node, found through the tree model's index for it,
// then scrolls to the view's current index; with nothing selected, nothing changes.
void WindowPanes::RevealSelection() {
    if (TreeNode* selected = m_tree.SelectedNode()) {
        m_tree.expandRecursively(m_tree.TreeModel()->IndexFromNode(selected));
        m_tree.scrollTo(m_tree.currentIndex());
    }
}

// Both panes that hold unsaved text commit it here: the list's in-place edit first, then the
// notes.
void WindowPanes::EndEditing() {
    m_list.EndInPlaceEdit();
    m_notes.StoreNotes();
}

void WindowPanes::LeaveRecords() {
    m_tree.LeaveRecords();
}

void WindowPanes::SetRecordsHidden(bool hidden) {
    m_tree.setHidden(hidden);
    m_list.setHidden(hidden);
    m_notes.setHidden(hidden);
}

// Gives the list's selection mark only when the list or a widget inside it has focus and the list
// is showing `item`; e.g. with focus in the tree, or the list showing another node, the result is
// -1.
int WindowPanes::MarkedRow(const TreeNode& item) const {
    const bool active = m_list.hasFocus() || m_list.isAncestorOf(QApplication::focusWidget());
    return active && m_list.ShownNode() == &item ? m_list.SelectionMark() : -1;
}

void WindowPanes::EditRow(int row) {
    m_list.BeginEditRow(row);
}

// Notes breaks out of the switch to the final return, so every path through the function returns a
// record.
const LOGFONTA& WindowPanes::ChosenFont(Pane pane) const {
    switch (pane) {
        case Pane::Tree:
            return m_treeFont;
        case Pane::List:
            return m_listFont;
        case Pane::Notes:
            break;
    }
    return m_notesFont;
}

// A non-empty chosen record wins; otherwise the pane widget's current Qt font is converted, so
// callers get a concrete font even before SetFonts.
LOGFONTA WindowPanes::ShownFont(Pane pane) const {
    const LOGFONTA& chosen = ChosenFont(pane);
    if (!chosen.IsEmpty())
        return chosen;
    const QWidget* widget = pane == Pane::Tree   ? static_cast<const QWidget*>(&m_tree)
                            : pane == Pane::List ? static_cast<const QWidget*>(&m_list)
                                                 : static_cast<const QWidget*>(&m_notes);
    return LogFontFromFont(widget->font());
}

// Stores the records first so ChosenFont and ShownFont report them, then applies each one to its
// view.
void WindowPanes::SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) {
    m_treeFont = tree;
    m_listFont = list;
    m_notesFont = notes;
    m_tree.SetTreeFont(tree);
    m_list.SetListFont(list);
    m_notes.SetNotesFont(notes);
}

// A timeout of 0 keeps the message on the status bar until another replaces or clears it.
void WindowPanes::ShowStatus(const QString& text, int timeoutMs) {
    m_window.statusBar()->showMessage(text, timeoutMs);
}

void WindowPanes::Refresh() {
    if (m_refresh)
        m_refresh();
}

}  // namespace quillock
