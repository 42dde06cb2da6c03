#include "frame/FindCommands.h"

#include <QAction>
#include <QLineEdit>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CFindDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CaptionBar.h"
#include "store/TreeSearch.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

FindCommands::FindCommands(CMainFrame& frame, PasswordDocument& document)
    : m_frame(frame), m_doc(document), m_focusFindBox(new QAction(this)) {
    CPasswordTreeView* tree = m_frame.GetTreeView();
    m_frame.GetListView()->SetSearchState(&tree->Search());
    m_frame.GetNotesView()->SetSearchState(&tree->Search(), &m_doc.TextCodePage());

    m_focusFindBox->setShortcut(QKeySequence::Find);
    m_focusFindBox->setShortcutContext(Qt::WindowShortcut);
    connect(m_focusFindBox, &QAction::triggered, this, [this] {
        QLineEdit* box = m_frame.GetCaptionBar()->findEdit();
        box->setFocus(Qt::ShortcutFocusReason);
        box->selectAll();
    });
    m_frame.addAction(m_focusFindBox);

    // A dialog made before these handlers were (re)created talks to them from now on.
    if (tree->findChild<CFindDlg*>() != nullptr)
        Dialog();
}

FindCommands::~FindCommands() = default;

void FindCommands::Register(CommandRouter& router) {
    // The frame's command hook has ended the field list's editing and stored the notes.
    router.SetHandler(cmd::ID_FIND_GO,
                      [this] { OpenFindDialog(m_frame.GetCaptionBar()->FindText()); });
}

CFindDlg* FindCommands::Dialog() {
    CFindDlg* dialog = m_frame.GetTreeView()->FindDialog();
    if (dialog != m_connectedDialog) {
        connect(dialog, &CFindDlg::findNext, this, &FindCommands::FindNext);
        connect(dialog, &CFindDlg::cancelled, this, &FindCommands::CancelFind);
        m_connectedDialog = dialog;
    }
    return dialog;
}

void FindCommands::OpenFindDialog(const QString& text) {
    m_frame.GetTreeView()->Search().Restart();
    Dialog()->OpenWith(text);
}

void FindCommands::FindNext(const QString& text, bool searchNotes, bool fromCurrent) {
    CPasswordTreeView* tree = m_frame.GetTreeView();
    CNotesView* notes = m_frame.GetNotesView();
    // What is being typed belongs to its record before the search reads the records.
    m_frame.GetListView()->EndInPlaceEdit();
    notes->StoreNotes();
    notes->ClearSelection();

    const SearchOutcome outcome =
        SearchTree(tree->Search(), m_doc.Tree(), tree->SelectedNode(), text.toStdString(),
                   searchNotes, fromCurrent, m_doc.TextCodePage());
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
    m_frame.GetTreeView()->Search().ClearMarkers();
}

}  // namespace quillock
