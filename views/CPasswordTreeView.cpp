// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/CPasswordTreeView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyle>

#include <vector>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "commands/MenuBuilder.h"
#include "dialogs/CFindDlg.h"
#include "store/TreeOperations.h"
#include "views/PasswordTreeModel.h"
#include "widgets/PanePalette.h"

namespace quillock {

namespace {

constexpr int kRootKind = static_cast<int>(NodeKind::Root);
constexpr int kItemKind = static_cast<int>(NodeKind::Item);

}  // namespace

CPasswordTreeView::CPasswordTreeView(QWidget* parent) : QTreeView(parent) {
    setObjectName("treeView");
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setAnimated(false);
    // Titles are edited in the field list only.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    // Branches are moved by the view's own mouse handling (BranchDrag), not by Qt's drag and
    // drop.
    setDragDropMode(NoDragDrop);
    setIconSize(QSize(16, 16));

    // Labels sit on white, and the caret item keeps the same highlight whether or not the
    // tree has the focus, so the record the other panes show is always marked.
    KeepDarkTextOnWhite(this);
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    connect(this, &QTreeView::collapsed, this, &CPasswordTreeView::OnCollapsed);
}

CPasswordTreeView::~CPasswordTreeView() = default;

void CPasswordTreeView::SetTree(FileSession* session, const FileSettings* settings) {
    const RecordTree* tree = session != nullptr ? &session->Tree() : nullptr;
    m_session = session;
    m_drag.End();
    PasswordTreeModel* oldModel = m_model;
    QItemSelectionModel* oldSelection = selectionModel();
    m_caretHooks.Reset();
    m_tree = tree;
    m_settings = settings;
    m_model = tree != nullptr ? new PasswordTreeModel(*tree, settings, this) : nullptr;
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    if (m_model == nullptr)
        return;
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &CPasswordTreeView::OnModelAboutToBeReset);
    if (TreeNode* root = tree->FirstRoot())
        SelectNode(root);
}

TreeNode* CPasswordTreeView::SelectedNode() const {
    return m_model != nullptr ? m_model->NodeFromIndex(currentIndex()) : nullptr;
}

void CPasswordTreeView::SelectNode(TreeNode* node) {
    if (m_model == nullptr || (node != nullptr && !m_tree->Owns(node)))
        return;
    const QModelIndex index = m_model->IndexFromNode(node);
    if (node != nullptr && !index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        RevealIndex(index);
}

void CPasswordTreeView::RevealIndex(const QModelIndex& index) {
    // QTreeView::scrollTo opens collapsed parents only while the view is in no interaction
    // state; a drop is made from inside a mouse interaction, so the parents are opened here.
    std::vector<QModelIndex> parents;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        parents.push_back(p);
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
        if (!isExpanded(*it))
            expand(*it);
    }
    scrollTo(index);
}

void CPasswordTreeView::ExpandAllNodes() {
    if (m_model == nullptr || m_tree->Empty())
        return;
    // One layout pass for the whole tree instead of one per node.
    setUpdatesEnabled(false);
    expandAll();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    setUpdatesEnabled(true);
}

void CPasswordTreeView::CollapseAllNodes() {
    if (m_model == nullptr || m_tree->Empty())
        return;
    // Only the nodes on show are closed, as the tree always did: a node that is open below a
    // closed one stays open and shows so when its parents are opened again.
    std::vector<QModelIndex> hiddenOpen;
    struct Pending {
        const TreeNode* node;
        bool shown;
    };
    std::vector<Pending> pending;
    for (std::size_t i = m_tree->Top()->childCount(); i-- > 0;)
        pending.push_back({m_tree->Top()->child(i), true});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (!next.node->hasChildren())
            continue;
        const QModelIndex index = m_model->IndexFromNode(next.node);
        const bool open = isExpanded(index);
        if (open && !next.shown)
            hiddenOpen.push_back(index);
        for (std::size_t i = next.node->childCount(); i-- > 0;)
            pending.push_back({next.node->child(i), next.shown && open});
    }

    m_collapsingAll = true;
    setUpdatesEnabled(false);
    collapseAll();
    for (const QModelIndex& index : hiddenOpen)
        expand(index);  // hidden, so this only remembers it as open
    setUpdatesEnabled(true);
    m_collapsingAll = false;
    SelectVisibleAncestorOfCaret();
}

void CPasswordTreeView::OnCollapsed(const QModelIndex& index) {
    if (m_collapsingAll || m_model == nullptr)
        return;
    // A caret hidden inside a closed branch moves to the branch, so the panes never show a
    // record the tree does not.
    const TreeNode* closed = m_model->NodeFromIndex(index);
    const TreeNode* caret = SelectedNode();
    if (closed != nullptr && caret != nullptr && caret != closed && caret->isWithin(closed))
        SelectNode(const_cast<TreeNode*>(closed));
}

void CPasswordTreeView::SelectVisibleAncestorOfCaret() {
    TreeNode* caret = SelectedNode();
    if (caret == nullptr)
        return;
    std::vector<TreeNode*> chain;  // the caret's ancestors, nearest first
    for (TreeNode* n = caret->parent(); n != nullptr && !n->isTop(); n = n->parent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!isExpanded(m_model->IndexFromNode(*it))) {
            SelectNode(*it);
            return;
        }
    }
}

void CPasswordTreeView::DeleteBranch(TreeNode* node, const std::string& name) {
    if (m_session == nullptr || node == nullptr || node->isTop() || !m_tree->Owns(node))
        return;
    m_session->Apply(Edit::Remove(node).Named(name));
}

void CPasswordTreeView::CollapseBranch(const TreeNode* node) {
    if (m_model == nullptr || node == nullptr || !m_tree->Owns(node))
        return;
    std::vector<const TreeNode*> pending{node};
    while (!pending.empty()) {
        const TreeNode* n = pending.back();
        pending.pop_back();
        if (!n->hasChildren())
            continue;
        collapse(m_model->IndexFromNode(n));
        for (std::size_t i = 0; i < n->childCount(); ++i)
            pending.push_back(n->child(i));
    }
}

void CPasswordTreeView::LeaveRecords() {
    if (m_tree == nullptr)
        return;
    m_drag.End();
    // Moving the caret to the root first stores the pending edits of the record it leaves,
    // like every caret move.
    if (TreeNode* root = m_tree->FirstRoot())
        SelectNode(root);
}

int CPasswordTreeView::GetNodeKind(const TreeNode* node) const {
    return node != nullptr ? static_cast<int>(node->kind()) : -1;
}

void CPasswordTreeView::SetTreeFont(const LOGFONTA& logFont) {
    if (logFont.IsEmpty())
        return;
    setFont(FontFromLogFont(logFont, font()));
}

void CPasswordTreeView::SetSelectionHooks(std::function<void(TreeNode*)> changing,
                                          std::function<void(TreeNode*)> changed) {
    m_caretHooks.Set(std::move(changing), std::move(changed));
}

void CPasswordTreeView::SetEndEditingHook(std::function<void()> endEditing) {
    m_endEditing = std::move(endEditing);
}

void CPasswordTreeView::SetCommandActions(std::function<QAction*(int)> actionFor) {
    m_commandActions = std::move(actionFor);
}

std::unique_ptr<QMenu> CPasswordTreeView::ContextMenuFor(const TreeNode* node) {
    const int kind = GetNodeKind(node);
    if (kind < kRootKind || kind > kItemKind || !m_commandActions)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    FillMenu(menu.get(), ContextMenuLayout(kind), m_commandActions);
    return menu;
}

bool CPasswordTreeView::CanDropOn(const TreeNode* dragged, const TreeNode* target) const {
    return m_tree != nullptr && BranchDrag::MayDrop(*m_tree, dragged, target);
}

TreeNode* CPasswordTreeView::DropBranch(TreeNode* dragged, TreeNode* target) {
    if (!CanDropOn(dragged, target))
        return nullptr;
    // Dropped on itself or on its own parent, the branch stays where it is.
    if (target == dragged || target == dragged->parent())
        return nullptr;
    // A real move: the branch keeps its nodes, so Undo puts the very same records back.
    if (!m_session->Apply(Edit::Move(dragged, target, TVI_LAST).Named("Move")))
        return nullptr;
    CollapseBranch(dragged);
    RevealIndex(m_model->IndexFromNode(dragged));
    viewport()->update();
    return dragged;
}

QRect CPasswordTreeView::LabelRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.text = index.data(Qt::DisplayRole).toString();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = QIcon(qvariant_cast<QPixmap>(decoration));
    }
    // The style's text area runs to the row's end; the label is the title's own width.
    const QRect textArea = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    return QRect(textArea.left(), textArea.top(), qMin(width, textArea.width()), textArea.height());
}

CFindDlg* CPasswordTreeView::FindDialog() {
    if (m_findDlg == nullptr)
        m_findDlg = new CFindDlg(this);
    return m_findDlg;
}

void CPasswordTreeView::ExpandNodes(const std::vector<TreeNode*>& nodes) {
    if (m_model == nullptr)
        return;
    std::vector<QModelIndex> closed;
    for (TreeNode* node : nodes) {
        if (m_tree->Owns(node)) {
            const QModelIndex index = m_model->IndexFromNode(node);
            if (!isExpanded(index))
                closed.push_back(index);
        }
    }
    if (closed.empty())
        return;
    // With a layout pending, each expand only records the node as open; the rows are laid out
    // once at the end instead of once per node.
    setUpdatesEnabled(false);
    scheduleDelayedItemsLayout();
    for (const QModelIndex& index : closed)
        expand(index);
    executeDelayedItemsLayout();
    setUpdatesEnabled(true);
}

void CPasswordTreeView::ReselectNode(TreeNode* node) {
    if (m_model == nullptr || node == nullptr || !m_tree->Owns(node))
        return;
    SelectNode(nullptr);
    SelectNode(node);
}

void CPasswordTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    m_caretHooks.MovedTo(m_model != nullptr ? m_model->NodeFromIndex(current) : nullptr);
    QTreeView::currentChanged(current, previous);
}

void CPasswordTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (m_model != nullptr) {
        const TreeNode* parentNode =
            parent.isValid() ? m_model->NodeFromIndex(parent) : m_tree->Top();
        const auto doomed = [&](const TreeNode* node) {
            return PasswordTreeModel::InRows(node, parentNode, start, end);
        };
        m_drag.Forget(doomed);

        // The caret moves on as the tree always moved it: to the next sibling, else the
        // parent, else the previous sibling.
        m_caretHooks.BeforeRemoval(doomed, doomed(SelectedNode()), [&] {
            const QModelIndex heir =
                m_model->IndexFromNode(PasswordTreeModel::HeirOfRows(parentNode, start, end));
            if (heir != currentIndex())
                selectionModel()->setCurrentIndex(heir, QItemSelectionModel::ClearAndSelect);
        });
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void CPasswordTreeView::OnModelAboutToBeReset() {
    // Every record is about to go; the panes let go of theirs before it is freed.
    m_drag.End();
    m_caretHooks.Forget();
}

QItemSelectionModel::SelectionFlags CPasswordTreeView::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
    // The caret item is always the selected one: a Ctrl+click or Ctrl+Space never leaves the
    // tree without a selection while the panes show a record.
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void CPasswordTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const TreeNode* node = m_model != nullptr ? m_model->NodeFromIndex(index) : nullptr;
    if (node != nullptr && (node == m_drag.Target() || index == currentIndex())) {
        QStyleOptionViewItem highlighted(option);
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void CPasswordTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The context menu event that follows does the work; the press itself must not move
        // the caret when it lands outside a label.
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    m_drag.End();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        event->accept();  // a press beside every row does nothing
        return;
    }
    const bool onLabel = LabelRect(index).contains(pos);
    const QPersistentModelIndex pressed(index);
    QTreeView::mousePressEvent(event);  // selects the item or works its expand button
    if (!onLabel || !pressed.isValid() || pressed != currentIndex())
        return;
    TreeNode* node = m_model->NodeFromIndex(pressed);
    if (GetNodeKind(node) == kRootKind)
        return;  // the root is selected but never dragged
    m_drag.Arm(node, pos);
}

void CPasswordTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        m_drag.End();  // the release went elsewhere
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // Sweeping over the rows with the button down never moves the caret: each move would
    // store and load the panes.
    event->accept();
    m_drag.MoveTo(event->position().toPoint());
}

void CPasswordTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_drag.Armed()) {
        if (const std::optional<BranchDrag::Drop> drop = m_drag.Release())
            DropBranch(drop->dragged, drop->target);
    }
    QTreeView::mouseReleaseEvent(event);
}

void CPasswordTreeView::keyPressEvent(QKeyEvent* event) {
    if (m_drag.Armed() && event->key() == Qt::Key_Escape) {
        m_drag.End();
        event->accept();
        return;
    }
    // F2 modifies and Delete deletes the selection, as the toolbar's buttons do.
    const int command = event->modifiers() != Qt::NoModifier ? 0
                        : event->key() == Qt::Key_F2         ? cmd::ID_MODIFY
                        : event->key() == Qt::Key_Delete     ? cmd::ID_DELETE
                                                             : 0;
    if (command != 0 && m_commandActions) {
        if (QAction* action = m_commandActions(command); action && action->isEnabled())
            action->trigger();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CPasswordTreeView::focusOutEvent(QFocusEvent* event) {
    m_drag.End();  // another window took the mouse: the drag is off
    QTreeView::focusOutEvent(event);
}

void CPasswordTreeView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (m_model == nullptr)
        return;
    if (m_endEditing)
        m_endEditing();
    QModelIndex index;
    QPoint globalPos;
    if (event->reason() == QContextMenuEvent::Mouse) {
        // Mouse context menus arrive through the viewport, in its coordinates.
        index = indexAt(event->pos());
        if (!index.isValid() || !LabelRect(index).contains(event->pos()))
            return;
        globalPos = event->globalPos();
    } else {
        index = currentIndex();
        if (!index.isValid())
            return;
        scrollTo(index);
        globalPos = viewport()->mapToGlobal(LabelRect(index).bottomLeft());
    }
    TreeNode* node = m_model->NodeFromIndex(index);
    SelectNode(node);
    if (std::unique_ptr<QMenu> menu = ContextMenuFor(node))
        menu->exec(globalPos);
}

}  // namespace quillock
