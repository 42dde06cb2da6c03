// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace quillock {

class CommandRouter;
class CPasswordListView;
class CPasswordTreeView;
class Prompts;
class FileSession;
class TreeNode;

// The commands that change or rearrange the record tree: add, modify, delete, copy, move, sort,
// expand and collapse. They act on the tree pane's selection and register with the router; each
// change is one edit of the session, which Undo takes back.
class TreeCommands {
  public:
    struct Context {
        FileSession& session;
        CPasswordTreeView& treeView;
        CPasswordListView& listView;
        Prompts& prompts;
        std::function<bool()> hasPath;           // the open file has a path
        std::function<void()> deleteOpenFile;    // Delete with the root selected
        std::function<bool()> listViewIsActive;  // the field list has the focus
    };

    explicit TreeCommands(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    void AddCategory();
    void AddItem();
    void Modify();
    void Delete();
    void CreateCopy(int requiredKind);  // -1: any category or item
    void MoveUp();
    void MoveDown();
    void Sort(int command);

  private:
    TreeNode* Selection() const;
    void SelectAndEditTitle(TreeNode* node);

    Context m_c;
};

}  // namespace quillock
