// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

#include "document/LogFont.h"
#include "store/FileSettings.h"
#include "store/FileSession.h"
#include "store/RecordTree.h"
#include "store/SearchState.h"
#include "views/BranchDrag.h"
#include "views/CaretHooks.h"

class QAction;
class QMenu;

namespace quillock {

class CFindDlg;
class PasswordTreeModel;

// The category tree pane: the open file's records as a tree. Labels are painted in the file's
// colours by kind, the caret item in the system highlight colours. The caret is "the
// selection" of the whole window: before it moves, the frame stores the pane edits into the
// old record, and after it moved, the panes load the new one (SetSelectionHooks). Branches are
// moved by dragging them with the left button; a right click on a label opens the menu of the
// record's kind.
class CPasswordTreeView : public QTreeView {
    Q_OBJECT
  public:
    explicit CPasswordTreeView(QWidget* parent = nullptr);
    ~CPasswordTreeView() override;

    // Shows the records of `session` (null: nothing) with the label colours of `settings`; both
    // must outlive the view or be replaced first. Selects the tree's root when it has one. The
    // view changes records only through edits given to the session.
    void SetTree(FileSession* session, const FileSettings* settings);
    PasswordTreeModel* TreeModel() const { return m_model; }

    // The caret item; null when nothing is selected.
    TreeNode* SelectedNode() const;
    // Makes `node` the caret item, selected and scrolled into view (its parents expanded).
    void SelectNode(TreeNode* node);

    // Expands every node and keeps the caret item in view.
    void ExpandAllNodes();
    // Collapses the shown nodes so that only the root is left, collapsed. A caret that ends up
    // hidden moves to the root.
    void CollapseAllNodes();
    // Removes `node` with its whole subtree, as one edit named `name` that Undo takes back.
    void DeleteBranch(TreeNode* node, const std::string& name = "Delete");
    // Collapses `node` and every category below it: a moved branch comes back closed, as a
    // copy of it would.
    void CollapseBranch(const TreeNode* node);
    // Ends a drag and moves the caret to the root, which stores the caret record's pending
    // edits, before the records go (a file closing or another one opening).
    void LeaveRecords();
    // The record's kind; -1 for null.
    int GetNodeKind(const TreeNode* node) const;
    // Applies a stored font; a record without a face name changes nothing.
    void SetTreeFont(const LOGFONTA& logFont);

    // When the caret moves, `changing(old)` runs first, while the panes still show `old`, so
    // that their pending edits can be stored into it (the view's current index may already
    // name the new item: use the argument). It is never handed a record that is being
    // removed: when the caret's record goes away, its pending edits go with it, and the caret
    // moves on before any removed record is freed. `changed(now)` runs once the caret is on
    // `now`; null means that nothing is selected any more and the panes must empty themselves
    // without storing anything.
    void SetSelectionHooks(std::function<void(TreeNode* old)> changing,
                           std::function<void(TreeNode* now)> changed);
    // Runs before a context menu opens, so that an edit in progress elsewhere is stored first.
    void SetEndEditingHook(std::function<void()> endEditing);
    // The window's shared command actions, by command ID, for the context menus.
    void SetCommandActions(std::function<QAction*(int id)> actionFor);

    // The context menu of the record's kind, filled with the shared actions; null for a
    // record without one (or before SetCommandActions).
    std::unique_ptr<QMenu> ContextMenuFor(const TreeNode* node);

    // Whether `dragged` may be dropped on `target`: never the root, items only onto
    // categories, categories onto the root or categories, never onto the current parent and
    // never into the dragged branch itself.
    bool CanDropOn(const TreeNode* dragged, const TreeNode* target) const;
    // Moves `dragged` with its branch to the end of `target`'s children and makes the moved
    // branch visible. Returns the moved branch's new top node, or null when nothing moved.
    TreeNode* DropBranch(TreeNode* dragged, TreeNode* target);

    // The rectangle of the label (the title text) of an index, in viewport coordinates;
    // empty for an invalid index.
    QRect LabelRect(const QModelIndex& index) const;

    // Where Find stands; the field list and the notes read it to mark the match.
    SearchState& Search() { return m_search; }
    const SearchState& Search() const { return m_search; }
    // The Find dialog, made on first use and kept (hidden between searches) while the view
    // lives.
    CFindDlg* FindDialog();
    // Opens `nodes` (a search's walk order, parents before children) in one layout pass.
    void ExpandNodes(const std::vector<TreeNode*>& nodes);
    // Selects `node` anew even when it is the caret already, so that the panes store their
    // edits and refill from it; then scrolls it into view.
    void ReselectNode(TreeNode* node);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Expands the parents of `index` and scrolls it into view.
    void RevealIndex(const QModelIndex& index);
    void OnModelAboutToBeReset();
    void OnCollapsed(const QModelIndex& index);
    void SelectVisibleAncestorOfCaret();

    FileSession* m_session = nullptr;
    const RecordTree* m_tree = nullptr;
    const FileSettings* m_settings = nullptr;
    PasswordTreeModel* m_model = nullptr;

    // The panes follow the caret through these.
    CaretHooks m_caretHooks;
    bool m_collapsingAll = false;

    std::function<void()> m_endEditing;
    std::function<QAction*(int)> m_commandActions;

    SearchState m_search;
    QPointer<CFindDlg> m_findDlg;

    // Moving a branch with the mouse, armed by a press on its label.
    BranchDrag m_drag{*this};
};

}  // namespace quillock
