// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/TreeCommands.h"

#include <QString>

#include <unordered_map>

#include "document/FileText.h"
#include "dialogs/Prompts.h"
#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "store/FileSession.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

using namespace cmd;

namespace {

// The row of the field list that holds the title. Modify and newly added nodes start editing here.
constexpr int kTitleRow = 0;

// Sets only the title, icon and kind; every other field keeps the default of PasswordNode.
PasswordNode NewRecord(const char* title, std::int32_t icon, NodeKind kind) {
    PasswordNode record;
    record.title = title;
    record.icon = icon;
    record.kind = kind;
    return record;
}

}  // namespace

// Every handler captures `this`, so this object must outlive the router's registrations.
void TreeCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_ADD_CATEGORY, [this] { AddCategory(); });
    router.SetHandler(ID_ADD_ITEM, [this] { AddItem(); });
    for (int id : {ID_MODIFY_CATEGORY, ID_MODIFY_ITEM})
        router.SetHandler(id, [this] { Modify(); });
    for (int id : {ID_DELETE_CATEGORY, ID_DELETE_ITEM})
        router.SetHandler(id, [this] { Delete(); });
    // The toolbar's Modify and Delete belong to the field list while it is the active pane.
    router.SetHandler(ID_MODIFY, [this] {
        // An empty listViewIsActive counts as "not active", so the tree's own Modify runs.
        if (m_c.listViewIsActive && m_c.listViewIsActive())
            m_c.listView.OnModify();
        else
            Modify();
    });
    router.SetHandler(ID_DELETE, [this] {
        if (m_c.listViewIsActive && m_c.listViewIsActive())
            m_c.listView.OnDelete();
        else
            Delete();
    });
    // CreateCopy takes the kind as an int, so that -1 can stand for "Category or Item".
    router.SetHandler(ID_COPY_CATEGORY,
                      [this] { CreateCopy(static_cast<int>(NodeKind::Category)); });
    router.SetHandler(ID_COPY_ITEM, [this] { CreateCopy(static_cast<int>(NodeKind::Item)); });
    router.SetHandler(ID_CREATE_COPY, [this] { CreateCopy(-1); });
    router.SetHandler(ID_MOVE_UP, [this] { MoveUp(); });
    router.SetHandler(ID_MOVE_DOWN, [this] { MoveDown(); });
    // `id` is captured by value, so each of the four handlers sorts in its own way.
    for (int id :
         {ID_SORT_ALPHABETICAL, ID_SORT_REVERSE, ID_SORT_CATEGORIES_FIRST, ID_SORT_PASSWORDS_FIRST})
        router.SetHandler(id, [this, id] { Sort(id); });
    router.SetHandler(ID_EXPAND_ALL, [this] { m_c.treeView.ExpandAllNodes(); });
    router.SetHandler(ID_COLLAPSE_ALL, [this] { m_c.treeView.CollapseAllNodes(); });
}

TreeNode* TreeCommands::Selection() const {
    return m_c.treeView.SelectedNode();
}

// The node is selected first so the field list shows its fields before the title row is edited.
void TreeCommands::SelectAndEditTitle(TreeNode* node) {
    m_c.treeView.SelectNode(node);
    m_c.listView.BeginEditRow(kTitleRow);
}

// Nothing is added unless hasPath is set and returns true. The parent is the selection, or else
// the first root; an Item is replaced by its parent. On an empty tree FirstRoot is null, so
// newRoot is true and the record is inserted with no parent as kind Root. A top parent also
// inserts with no parent.
void TreeCommands::AddCategory() {
    if (!m_c.hasPath || !m_c.hasPath())
        return;
    TreeNode* parent = Selection();
    if (parent == nullptr)
        parent = m_c.session.Tree().FirstRoot();
    if (parent != nullptr && parent->kind() == NodeKind::Item)
        parent = parent->parent();
    // On an empty tree the new category becomes the root.
    const bool newRoot = parent == nullptr || parent->isTop();
    TreeNode* node =
        m_c.session
            .Apply(Edit::Insert(newRoot ? nullptr : parent, TVI_LAST,
                                NewRecord("New Category", kCategoryIcon,
                                          newRoot ? NodeKind::Root : NodeKind::Category))
                       .Named("Add Category"))
            .node;
    if (node)
        SelectAndEditTitle(node);
}

// Nothing is added without a selection. An Item selection puts the new item beside it under the
// same parent, and a top parent inserts with no parent.
void TreeCommands::AddItem() {
    TreeNode* parent = Selection();
    if (parent == nullptr)
        return;
    if (parent->kind() == NodeKind::Item)
        parent = parent->parent();
    TreeNode* node =
        m_c.session
            .Apply(Edit::Insert(parent->isTop() ? nullptr : parent, TVI_LAST,
                                NewRecord("New Item", kItemIcon, NodeKind::Item))
                       .Named("Add Item"))
            .node;
    if (node)
        SelectAndEditTitle(node);
}

void TreeCommands::Modify() {
    m_c.listView.BeginEditRow(kTitleRow);
}

// The confirmation text and the edit name depend on the node's kind; any kind other than Category
// or Root uses the item wording.
void TreeCommands::Delete() {
    TreeNode* node = Selection();
    if (node == nullptr)
        return;
    QString question;
    std::string editName = "Delete Item";
    switch (node->kind()) {
        case NodeKind::Category:
            question =
                QStringLiteral("Are you sure want to Delete the Category and all its child items?");
            editName = "Delete Category";
            break;
        // A Root selection does not edit the tree. After confirmation it hands over to
        // deleteOpenFile, and only if that callback is set.
        case NodeKind::Root:
            if (m_c.prompts.AskYesNo(
                    &m_c.treeView, QStringLiteral("Are you sure want to Delete the currently open "
                                                  "file and all its contents?")) &&
                m_c.deleteOpenFile)
                m_c.deleteOpenFile();
            return;
        default:
            question = QStringLiteral("Are you sure want to Delete the selected item?");
            break;
    }
    // The branch is deleted only when the user confirms, as one named edit.
    if (m_c.prompts.AskYesNo(&m_c.treeView, question))
        m_c.treeView.DeleteBranch(node, editName);
}

// `requiredKind` is compared with the integer value of the node's kind. -1 allows only Category or
// Item, so a Root is never copied. The copy goes last under the same parent and is then selected.
void TreeCommands::CreateCopy(int requiredKind) {
    TreeNode* node = Selection();
    if (node == nullptr)
        return;
    const NodeKind kind = node->kind();
    const bool allowed = requiredKind < 0 ? (kind == NodeKind::Category || kind == NodeKind::Item)
                                          : static_cast<int>(kind) == requiredKind;
    if (!allowed)
        return;
    const std::string name = kind == NodeKind::Category ? "Copy Category" : "Copy Item";
    if (TreeNode* copy =
            m_c.session.Apply(Edit::Copy(*node, node->parent(), TVI_LAST).Named(name)).node)
        m_c.treeView.SelectNode(copy);
}

// Nothing moves for a node with no parent, for a child of a top node, or for a last sibling.
// Apply's result is tested for success before the view collapses and reselects the node.
void TreeCommands::MoveDown() {
    TreeNode* node = Selection();
    if (node == nullptr || node->parent() == nullptr || node->parent()->isTop())
        return;
    TreeNode* next = node->nextSibling();
    if (next == nullptr)
        return;
    if (m_c.session.Apply(
            Edit::Move(node, node->parent(), TreePosition::AfterNode(next)).Named("Move Down"))) {
        m_c.treeView.CollapseBranch(node);
        m_c.treeView.SelectNode(node);
    }
}

// A node moves up by being placed after the sibling two places before it. With children A, B, C
// and C selected, it goes after A, giving A, C, B. With B selected there is nothing before A, so B
// goes first, giving B, A, C.
void TreeCommands::MoveUp() {
    TreeNode* node = Selection();
    if (node == nullptr || node->parent() == nullptr || node->parent()->isTop())
        return;
    TreeNode* previous = node->previousSibling();
    if (previous == nullptr)
        return;
    TreeNode* beforePrevious = previous->previousSibling();
    const TreePosition position =
        beforePrevious ? TreePosition::AfterNode(beforePrevious) : TVI_FIRST;
    if (m_c.session.Apply(Edit::Move(node, node->parent(), position).Named("Move Up"))) {
        m_c.treeView.CollapseBranch(node);
        m_c.treeView.SelectNode(node);
    }
}

// Sorts the selected node's children.
void TreeCommands::Sort(int command) {
    TreeNode* parent = Selection();
    if (parent == nullptr)
        return;
    // Titles compare case-insensitively as the user reads them; work the keys out once.
    std::unordered_map<const PasswordNode*, QString> keys;
    if (command == ID_SORT_ALPHABETICAL || command == ID_SORT_REVERSE) {
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            const PasswordNode& r = parent->child(i)->record();
            keys.emplace(&r, FromFileText(r.title).toCaseFolded());
        }
    }
    auto byTitle = [&](const PasswordNode& a, const PasswordNode& b) {
        return QString::compare(keys.at(&a), keys.at(&b)) < 0;
    };
    // Kinds are compared by their integer values.
    auto kindOf = [](const PasswordNode& r) { return static_cast<int>(r.kind); };
    std::function<bool(const PasswordNode&, const PasswordNode&)> less;
    switch (command) {
        case ID_SORT_ALPHABETICAL:
            less = byTitle;
            break;
        case ID_SORT_REVERSE:
            less = [&](const PasswordNode& a, const PasswordNode& b) { return byTitle(b, a); };
            break;
        // Categories (kind 1) before items (kind 2), each group keeping its order.
        case ID_SORT_CATEGORIES_FIRST:
            less = [&](const PasswordNode& a, const PasswordNode& b) {
                return kindOf(a) < kindOf(b);
            };
            break;
        // Covers ID_SORT_PASSWORDS_FIRST and any other id: the kind comparison is reversed, so the
        // kind with the higher value comes first.
        default:
            less = [&](const PasswordNode& a, const PasswordNode& b) {
                return kindOf(a) > kindOf(b);
            };
            break;
    }
    m_c.session.Apply(Edit::Sort(parent, less).Named("Sort"));
}

}  // namespace quillock
