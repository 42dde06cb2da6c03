// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/PasswordTreeModel.h"

#include <QBrush>
#include <QColor>

#include "document/FileText.h"
#include "widgets/ImageStrips.h"

namespace quillock {

// A record's icon indexes the picture strips; the default icons must be in them.
static_assert(kCategoryIcon >= 0 && kCategoryIcon < pictures::kRecordIconCount);
static_assert(kItemIcon >= 0 && kItemIcon < pictures::kRecordIconCount);

namespace {

// ColorRef keeps red in its lowest byte, green in the next and blue in the third, and the top byte
// is dropped; 0x00FF8000, for example, gives red 0, green 128 and blue 255.
QColor ColourFromColorRef(ColorRef colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Qt counts rows as int and the store counts them as std::size_t; every row handed to Qt passes
// through here.
int Row(std::size_t row) {
    return static_cast<int>(row);
}

}  // namespace

PasswordTreeModel::PasswordTreeModel(const RecordTree& tree, const FileSettings* settings,
                                     QObject* parent)
    : QAbstractItemModel(parent),
      m_tree(tree),
      m_settings(settings) {
    // Once registered, the tree's Before/After calls reach this model, which turns them into Qt's
    // begin/end notifications; the destructor unregisters it.
    m_tree.AddListener(this);
}

PasswordTreeModel::~PasswordTreeModel() {
    m_tree.RemoveListener(this);
}

void PasswordTreeModel::SetFileSettings(const FileSettings* settings) {
    m_settings = settings;
    // Label colours are read from m_settings on every ForegroundRole query, so the views only have
    // to be told to ask again.
    ColoursChanged();
}

TreeNode* PasswordTreeModel::NodeFromIndex(const QModelIndex& index) const {
    // Only this model's indexes are trusted to carry a TreeNode* as their internal pointer.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeNode*>(index.internalPointer());
}

QModelIndex PasswordTreeModel::IndexFromNode(const TreeNode* node) const {
    // The hidden top node maps to the invalid index that Qt uses as the invisible root; every
    // other node gets its own row in column 0.
    if (node == nullptr || node->isTop())
        return {};
    return createIndex(Row(node->row()), 0, node);
}

const TreeNode* PasswordTreeModel::ParentNode(const QModelIndex& parent) const {
    const TreeNode* node = NodeFromIndex(parent);
    // An invalid index stands for the root, so index() and rowCount() read the top node's children
    // for it.
    return node != nullptr ? node : m_tree.Top();
}

bool PasswordTreeModel::InRows(const TreeNode* node, const TreeNode* parent, int first, int last) {
    // Walks up from `node` to the ancestor that is a direct child of `parent` and tests that
    // ancestor's row; for example, a grandchild under row 2 with first 1 and last 3 gives true,
    // and a node outside `parent` runs up to the top and gives false.
    for (const TreeNode* n = node; n != nullptr && !n->isTop(); n = n->parent()) {
        if (n->parent() == parent) {
            const auto row = static_cast<int>(n->row());
            return row >= first && row <= last;
        }
    }
    return false;
}

TreeNode* PasswordTreeModel::HeirOfRows(const TreeNode* parent, int first, int last) {
    // This is looked up before the rows go, so the row after the range is still numbered last + 1;
    // for rows 2 to 4 the heir is child 5 when there is one.
    TreeNode* next = parent->child(static_cast<std::size_t>(last) + 1);
    // The hidden top has no index, so it cannot take the caret; the const is dropped because the
    // caller moves the caret to the node it gets back.
    TreeNode* up = parent->isTop() ? nullptr : const_cast<TreeNode*>(parent);
    TreeNode* before = first > 0 ? parent->child(static_cast<std::size_t>(first) - 1) : nullptr;
    return next != nullptr ? next : up != nullptr ? up : before;
}

void PasswordTreeModel::ColoursChanged() {
    // One notification per sibling range, so every kind of view repaints every label; the
    // walk is iterative because a damaged file may nest records arbitrarily deep.
    const QList<int> roles{Qt::ForegroundRole};
    // The top node has no index itself, so only the child ranges below it are reported.
    std::vector<const TreeNode*> pending{m_tree.Top()};
    while (!pending.empty()) {
        const TreeNode* parent = pending.back();
        pending.pop_back();
        const std::size_t count = parent->childCount();
        // A parent with no children has no range to report.
        if (count == 0)
            continue;
        // The range runs from the first child to the last, all in column 0, and names only the
        // foreground role.
        emit dataChanged(IndexFromNode(parent->child(0)), IndexFromNode(parent->child(count - 1)),
                         roles);
        for (std::size_t i = 0; i < count; ++i) {
            // Only parents with children are queued; childless nodes would be popped again only to
            // be skipped.
            if (parent->child(i)->hasChildren())
                pending.push_back(parent->child(i));
        }
    }
}

QModelIndex PasswordTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Negative rows, any column but 0 and indexes of other models all give the invalid index.
    if (row < 0 || column != 0 || (parent.isValid() && parent.model() != this))
        return {};
    // The row is cast to size_t only after the negative check, so it cannot wrap around.
    const TreeNode* child = ParentNode(parent)->child(static_cast<std::size_t>(row));
    // A row past the last child gives no node and so the invalid index.
    return child != nullptr ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex PasswordTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = NodeFromIndex(child);
    // For a top-level record the parent is the hidden top node, which IndexFromNode turns into the
    // root index.
    return node != nullptr ? IndexFromNode(node->parent()) : QModelIndex();
}

QModelIndex PasswordTreeModel::sibling(int row, int column, const QModelIndex& index) const {
    const TreeNode* node = NodeFromIndex(index);
    if (node == nullptr || row < 0 || column != 0)
        return {};
    // The sibling is looked up straight among the node's parent's children, without building the
    // parent's index first.
    const TreeNode* other = node->parent()->child(static_cast<std::size_t>(row));
    return other != nullptr ? createIndex(row, 0, other) : QModelIndex();
}

int PasswordTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children; the invalid root index has column -1, so it passes this check.
    if (parent.column() > 0 || (parent.isValid() && parent.model() != this))
        return 0;
    return Row(ParentNode(parent)->childCount());
}

int PasswordTreeModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.model() != this)
        return 0;
    // Every parent in this model has exactly one column.
    return 1;
}

bool PasswordTreeModel::hasChildren(const QModelIndex& parent) const {
    // Derived from rowCount, so foreign indexes and columns above 0 report no children.
    return rowCount(parent) > 0;
}

QVariant PasswordTreeModel::data(const QModelIndex& index, int role) const {
    TreeNode* node = NodeFromIndex(index);
    if (node == nullptr)
        return {};
    // The record is read in place from the node on each call; nothing about it is cached in the
    // model.
    const PasswordNode& record = node->record();
    switch (role) {
        case Qt::DisplayRole:
            // The title is turned from the file's text form into a QString for the views.
            return FromFileText(record.title);
        case Qt::DecorationRole: {
            // The pictures load with the first record shown: the window starts with an empty
            // tree, so its start does not wait for them.
            if (!m_icons)
                m_icons = LoadBitmapImageList(QString::fromLatin1(pictures::kRecordIcons16),
                                              pictures::kSmallImageWidth);
            // The icon number comes from the file as it stands; a number the strip has no
            // picture for shows none.
            if (record.icon >= 0 && record.icon < m_icons->size())
                return m_icons->at(record.icon);
            return {};
        }
        case Qt::ForegroundRole: {
            // With no settings, no brush is given and the view draws the label in its default
            // colour.
            if (m_settings == nullptr)
                return {};
            switch (record.kind) {
                // Each of the three record kinds has its own colour in the file settings.
                case NodeKind::Root:
                    return QBrush(ColourFromColorRef(m_settings->rootColour));
                case NodeKind::Category:
                    return QBrush(ColourFromColorRef(m_settings->categoryColour));
                case NodeKind::Item:
                    return QBrush(ColourFromColorRef(m_settings->itemColour));
                // A record of any other kind is drawn in the view's default colour.
                default:
                    return {};
            }
        }
        case NodeRole:
            // The pointer can travel in a QVariant because of the Q_DECLARE_METATYPE in the
            // header.
            return QVariant::fromValue(node);
        default:
            return {};
    }
}

Qt::ItemFlags PasswordTreeModel::flags(const QModelIndex& index) const {
    // The root and foreign indexes get no flags; records can be selected, but they are neither
    // editable nor draggable through the model.
    if (NodeFromIndex(index) == nullptr)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PasswordTreeModel::BeforeInsert(const TreeNode* parent, std::size_t first, std::size_t last) {
    // This must run while the parent's children are still unchanged, and the range is inclusive;
    // appending two records to a parent that has 3 gives first 3 and last 4.
    beginInsertRows(IndexFromNode(parent), Row(first), Row(last));
}

void PasswordTreeModel::AfterInsert(const TreeNode*, std::size_t, std::size_t) {
    // The rows are already known from the begin call, so the arguments go unused.
    endInsertRows();
}

void PasswordTreeModel::BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) {
    // The parent's index is built while the rows are still present, before the store takes them
    // out.
    beginRemoveRows(IndexFromNode(parent), Row(first), Row(last));
}

void PasswordTreeModel::AfterRemove(const TreeNode*, std::size_t, std::size_t) {
    endRemoveRows();
}

void PasswordTreeModel::BeforeReorder(const TreeNode* parent) {
    const QModelIndex parentIndex = IndexFromNode(parent);
    m_reorderParents.clear();
    // When the top node is reordered the list stays empty, and views then treat the whole model's
    // layout as changing.
    if (parentIndex.isValid())
        m_reorderParents.append(parentIndex);
    emit layoutAboutToBeChanged(m_reorderParents, QAbstractItemModel::VerticalSortHint);

    // Only the reordered children change rows; their descendants keep theirs, and an index
    // finds its parent through its node, so nothing deeper needs fixing.
    m_reorderFrom.clear();
    m_reorderNodes.clear();
    // Of all the persistent indexes, only the direct children of `parent` are saved, each with its
    // node, because their rows go stale while their node pointers stay valid.
    for (const QModelIndex& persistent : persistentIndexList()) {
        const TreeNode* node = NodeFromIndex(persistent);
        if (node != nullptr && node->parent() == parent) {
            m_reorderFrom.append(persistent);
            m_reorderNodes.push_back(node);
        }
    }
}

void PasswordTreeModel::AfterReorder(const TreeNode*) {
    QModelIndexList to;
    to.reserve(m_reorderFrom.size());
    for (qsizetype i = 0; i < m_reorderFrom.size(); ++i) {
        const TreeNode* node = m_reorderNodes[static_cast<std::size_t>(i)];
        // The new row is read from the node's position after the reorder; the saved index's column
        // is kept.
        to.append(createIndex(Row(node->row()), m_reorderFrom[i].column(), node));
    }
    // Each old persistent index is replaced by the new one at the same position in the two lists,
    // so open editors and selections follow their records.
    changePersistentIndexList(m_reorderFrom, to);
    m_reorderFrom.clear();
    // Both lists are cleared so that the next reorder starts empty.
    m_reorderNodes.clear();
    // The same parent list is sent as in layoutAboutToBeChanged, as Qt expects for the pair.
    emit layoutChanged(m_reorderParents, QAbstractItemModel::VerticalSortHint);
    m_reorderParents.clear();
}

void PasswordTreeModel::BeforeMove(const TreeNode* fromParent, std::size_t from,
                                   const TreeNode* toParent, std::size_t to) {
    // The item model counts the destination row before the moving row has left; within one
    // parent a move down therefore lands one row further.
    std::size_t destination = to;
    // For example, moving row 1 to row 3 under one parent gives Qt row 4, while moving row 2 to
    // row 0, or a move to another parent, is passed on unchanged.
    if (fromParent == toParent && to > from)
        ++destination;
    beginMoveRows(IndexFromNode(fromParent), Row(from), Row(from), IndexFromNode(toParent),
                  Row(destination));
}

void PasswordTreeModel::AfterMove(const TreeNode*, std::size_t, const TreeNode*, std::size_t) {
    endMoveRows();
}

void PasswordTreeModel::BeforeReset() {
    // After a reset every index the views held is invalid and they query the model afresh.
    beginResetModel();
}

void PasswordTreeModel::AfterReset() {
    endResetModel();
}

void PasswordTreeModel::AfterRecordChange(const TreeNode* node) {
    const QModelIndex changed = IndexFromNode(node);
    // The top node has no index, so a change to it sends nothing; with no roles given, views
    // refresh every role of the row.
    if (changed.isValid())
        emit dataChanged(changed, changed);
}

}  // namespace quillock
