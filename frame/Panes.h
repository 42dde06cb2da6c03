// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "document/LogFont.h"

class QWidget;

namespace quillock {

class TreeNode;

// The few things a command asks of the window's panes: which record is selected, selecting
// one, ending an edit in progress, showing a line on the status bar, and bringing the caption
// and the enabling up to date. Command handlers hold this rather than the window, so each can
// run against a document and a stand-in for the panes.
class Panes {
  public:
    enum class Pane { Tree, List, Notes };

    virtual ~Panes() = default;

    // The window that messages and dialogs belong to (null: none).
    virtual QWidget* Window() const = 0;

    // The record selected in the tree; null when none is.
    virtual TreeNode* SelectedNode() const = 0;
    // Selects `node` in the tree; the field list and the notes follow.
    virtual void SelectNode(TreeNode* node) = 0;
    // Opens every branch of the tree.
    virtual void ExpandAll() = 0;
    // Opens the branch of the selected record and brings it into view.
    virtual void RevealSelection() = 0;
    // Moves what is being typed in the field list's editor and in the notes into their record.
    virtual void EndEditing() = 0;
    // Lets go of every record shown, before the records are replaced or closed.
    virtual void LeaveRecords() = 0;
    // Hides the records, or shows them again.
    virtual void SetRecordsHidden(bool hidden) = 0;

    // The field list's row the user marked, while the list has the focus and shows `item`;
    // -1 otherwise.
    virtual int MarkedRow(const TreeNode& item) const = 0;
    // Opens the field list's editor on `row` of the record it shows.
    virtual void EditRow(int row) = 0;

    // The font chosen for `pane`, or the one it shows when none was chosen.
    virtual LOGFONTA ShownFont(Pane pane) const = 0;
    // Fonts for the three panes; a record without a face name keeps the pane's font.
    virtual void SetFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) = 0;

    // A line on the status bar, for `timeoutMs` (0: until the next one).
    virtual void ShowStatus(const QString& text, int timeoutMs = 0) = 0;
    // The caption and the enabling of the commands follow the open file again.
    virtual void Refresh() = 0;
};

}  // namespace quillock
