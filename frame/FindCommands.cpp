// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FindCommands.h"

#include <QAction>
#include <QLineEdit>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CFindDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CaptionBar.h"
#include "store/TreeSearch.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

FindCommands::FindCommands(Context context) : m_c(context), m_focusFindBox(new QAction(this)) {
    m_c.listView.SetSearchState(&m_c.treeView.Search());
    m_c.notesView.SetSearchState(&m_c.treeView.Search(), &m_c.document.TextCodePage());

    m_focusFindBox->setShortcut(QKeySequence::Find);
    m_focusFindBox->setShortcutContext(Qt::WindowShortcut);
    connect(m_focusFindBox, &QAction::triggered, this, [this] {
        QLineEdit* box = m_c.captionBar.findEdit();
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    });
    m_c.window.addAction(m_focusFindBox);

    // A dialog made before these handlers were talks to them from now on.
    if (m_c.treeView.findChild<CFindDlg*>() != nullptr)
        Dialog();
}

FindCommands::~FindCommands() = default;

void FindCommands::Register(CommandRouter& router) {
    // The frame's command hook has ended the field list's editing and stored the notes.
    router.SetHandler(cmd::ID_FIND_GO, [this] { OpenFindDialog(m_c.captionBar.FindText()); });
}

CFindDlg* FindCommands::Dialog() {
    CFindDlg* dialog = m_c.treeView.FindDialog();
    if (dialog != m_connectedDialog) {
        connect(dialog, &CFindDlg::findNext, this, &FindCommands::FindNext);
        connect(dialog, &CFindDlg::cancelled, this, &FindCommands::CancelFind);
        m_connectedDialog = dialog;
    }
    return dialog;
}

void FindCommands::OpenFindDialog(const QString& text) {
    m_c.treeView.Search().Restart();
    Dialog()->OpenWith(text);
}

void FindCommands::FindNext(const QString& text, bool searchNotes, bool fromCurrent) {
    CPasswordTreeView* tree = &m_c.treeView;
    CNotesView* notes = &m_c.notesView;
    // What is being typed belongs to its record before the search reads the records.
    m_c.listView.EndInPlaceEdit();
    notes->StoreNotes();
    notes->ClearSelection();

    const SearchOutcome outcome =
        SearchTree(tree->Search(), m_c.document.Tree(), tree->SelectedNode(), text.toStdString(),
                   searchNotes, fromCurrent, m_c.document.TextCodePage());
    if (!outcome.ChangedNothing()) {
        tree->ExpandNodes(outcome.expand);
        // Selected anew, the list and the notes refill and mark the match from the state.
        if (outcome.result == SearchOutcome::Result::Found)
            tree->ReselectNode(outcome.node);
        if (tree->currentIndex().isValid())
            tree->scrollTo(tree->currentIndex());
    }
    Dialog()->SetMessage(QString::fromStdString(outcome.message));
}

void FindCommands::CancelFind() {
    m_c.treeView.Search().ClearMarkers();
}

}  // namespace quillock
