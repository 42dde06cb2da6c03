// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPixmap>

#include <optional>
#include <vector>

#include "store/FileSettings.h"
#include "store/RecordTree.h"
#include "store/TreeListener.h"

namespace quillock {

// The record tree as a Qt item model with one column. The tree's hidden top node is the
// invisible root index and every other index carries its TreeNode* as internal pointer. The
// store tells the model about every change through the listener calls, which become the
// model's begin/end notifications, so views never hold a row the store no longer has.
class PasswordTreeModel : public QAbstractItemModel, public TreeListener {
    Q_OBJECT
  public:
    enum Role {
        // The index's TreeNode*, as a QVariant holding quillock::TreeNode*.
        NodeRole = Qt::UserRole + 1,
    };

    // Listens to `tree` until the model is destroyed; the tree must outlive the model.
    // `settings` (may be null) gives the label colours and must outlive the model too.
    explicit PasswordTreeModel(const RecordTree& tree, const FileSettings* settings = nullptr,
                               QObject* parent = nullptr);
    ~PasswordTreeModel() override;

    const RecordTree& Tree() const { return m_tree; }
    void SetFileSettings(const FileSettings* settings);

    // The node of an index of this model; null for the invisible root and foreign indexes.
    TreeNode* NodeFromIndex(const QModelIndex& index) const;
    // The index of a node of the tree; invalid for null and for the hidden top node.
    QModelIndex IndexFromNode(const TreeNode* node) const;

    // Whether `node` lies in rows `first` to `last` of `parent`'s children, at any depth
    // below them.
    static bool InRows(const TreeNode* node, const TreeNode* parent, int first, int last);
    // The record the caret moves to when those rows go: the next sibling, else the parent
    // (unless that is the hidden top), else the previous sibling; null when none is left.
    static TreeNode* HeirOfRows(const TreeNode* parent, int first, int last);

    // Tells the views that the label colours changed (after Color Settings).
    void ColoursChanged();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // TreeListener
    void BeforeInsert(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void AfterInsert(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void AfterRemove(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void BeforeReorder(const TreeNode* parent) override;
    void AfterReorder(const TreeNode* parent) override;
    void BeforeMove(const TreeNode* fromParent, std::size_t from, const TreeNode* toParent,
                    std::size_t to) override;
    void AfterMove(const TreeNode* fromParent, std::size_t from, const TreeNode* toParent,
                   std::size_t to) override;
    void BeforeReset() override;
    void AfterReset() override;
    void AfterRecordChange(const TreeNode* node) override;

  private:
    const TreeNode* ParentNode(const QModelIndex& parent) const;

    const RecordTree& m_tree;
    const FileSettings* m_settings = nullptr;
    mutable std::optional<QList<QPixmap>> m_icons;

    // Persistent indexes of the children being reordered, with their nodes, held from
    // BeforeReorder to AfterReorder.
    QList<QPersistentModelIndex> m_reorderParents;
    QModelIndexList m_reorderFrom;
    std::vector<const TreeNode*> m_reorderNodes;
};

}  // namespace quillock

Q_DECLARE_METATYPE(quillock::TreeNode*)
