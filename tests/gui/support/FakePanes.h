// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Panes without a window, for the tests of a command handler: the selection is a pointer, and
// what the handler asked of the panes is written down.

#include <QString>
#include <QStringList>

#include "frame/Panes.h"
#include "store/TreeNode.h"

namespace quillock::testing {

class FakePanes : public Panes {
  public:
    TreeNode* selected = nullptr;
    // The row the field list marks while it "has the focus" (-1: it has not).
    int markedRow = -1;
    LOGFONTA fonts[3]{};  // chosen for the tree, the list and the notes
    bool hidden = false;

    QStringList status;  // status-bar lines, in order
    QList<int> editedRows;
    int editsEnded = 0;
    int recordsLeft = 0;
    int expanded = 0;
    int revealed = 0;
    int refreshed = 0;

    QWidget* Window() const override { return nullptr; }
    TreeNode* SelectedNode() const override { return selected; }
    void SelectNode(TreeNode* node) override { selected = node; }
    void ExpandAll() override { ++expanded; }
    void RevealSelection() override { ++revealed; }
    void EndEditing() override { ++editsEnded; }
    void LeaveRecords() override {
        ++recordsLeft;
        selected = nullptr;
    }
    void SetRecordsHidden(bool hide) override { hidden = hide; }
    int MarkedRow(const TreeNode& item) const override {
        return &item == selected ? markedRow : -1;
    }
    void EditRow(int row) override { editedRows << row; }
    LOGFONTA ShownFont(Pane pane) const override { return fonts[static_cast<int>(pane)]; }
    void SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) override {
        fonts[0] = tree;
        fonts[1] = list;
        fonts[2] = notes;
    }
    void ShowStatus(const QString& text, int) override { status << text; }
    void Refresh() override { ++refreshed; }
};

}  // namespace quillock::testing
