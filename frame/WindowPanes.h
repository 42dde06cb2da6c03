// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "frame/Panes.h"

class QMainWindow;

namespace quillock {

class CNotesView;
class CPasswordListView;
class CPasswordTreeView;

// The main window's panes as the command handlers see them: the tree, the field list, the
// notes and the status bar of `window`, and the fonts chosen for them.
class WindowPanes : public Panes {
  public:
    WindowPanes(QMainWindow& window, CPasswordTreeView& tree, CPasswordListView& list,
                CNotesView& notes, std::function<void()> refresh);

    QWidget* Window() const override;
    TreeNode* SelectedNode() const override;
    void SelectNode(TreeNode* node) override;
    void ExpandAll() override;
    void RevealSelection() override;
    void EndEditing() override;
    void LeaveRecords() override;
    void SetRecordsHidden(bool hidden) override;
    int MarkedRow(const TreeNode& item) const override;
    void EditRow(int row) override;
    LOGFONTA ShownFont(Pane pane) const override;
    void SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) override;
    void ShowStatus(const QString& text, int timeoutMs = 0) override;
    void Refresh() override;

    // The font records last handed to SetFonts (empty ones where none was).
    const LOGFONTA& ChosenFont(Pane pane) const;

  private:
    QMainWindow& m_window;
    CPasswordTreeView& m_tree;
    CPasswordListView& m_list;
    CNotesView& m_notes;
    std::function<void()> m_refresh;
    LOGFONTA m_treeFont{};
    LOGFONTA m_listFont{};
    LOGFONTA m_notesFont{};
};

}  // namespace quillock
