// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace quillock {

class CFindDlg;
class CaptionBar;
class CNotesView;
class CommandRouter;
class CPasswordListView;
class CPasswordTreeView;
class PasswordDocument;

// Find through the open file. Enter in the find box and its Go button (ID_FIND_GO) open the
// tree view's Find dialog with the box's text; each Find Next there searches on from the last
// match, selects the record it stops at and says in the dialog where the text was found; Cancel
// ends the marking of the match in the field list and the notes. Ctrl+F goes to the find box.
class FindCommands : public QObject {
  public:
    struct Context {
        PasswordDocument& document;
        CPasswordTreeView& treeView;  // searches, and owns the Find dialog
        CPasswordListView& listView;  // marks the match
        CNotesView& notesView;        // marks the match
        CaptionBar& captionBar;       // the find box
        QWidget& window;              // where Ctrl+F works
    };

    explicit FindCommands(Context context);
    ~FindCommands() override;

    void Register(CommandRouter& router);

    // Shows the Find dialog for a new search of `text` (as typed): the search starts over and
    // the last message goes.
    void OpenFindDialog(const QString& text);
    // One search step, from the selection or from the start of the document.
    void FindNext(const QString& text, bool searchNotes, bool fromCurrent);
    // The dialog was closed: the panes stop marking the match.
    void CancelFind();

  private:
    // The tree view's dialog, connected to this object on first use.
    CFindDlg* Dialog();

    Context m_c;
    QPointer<CFindDlg> m_connectedDialog;
    QAction* m_focusFindBox;
};

}  // namespace quillock
