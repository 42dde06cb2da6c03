// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillock {

class ClipboardService;
class CommandRouter;
class Panes;
class TreeNode;

// Copies a field of the selected item through the window's clipboard service without ever
// showing it: the user name, and the password or, while the field list has the focus, the value
// of its marked row. The list keeps its mask; the clipboard clears itself after the delay.
class CopyCommands {
  public:
    struct Context {
        ClipboardService& clipboard;
        Panes& panes;
    };

    explicit CopyCommands(Context context) : m_c(context) {}
    void Register(CommandRouter& router);

    void CopyUserName();
    void CopyPassword();

  private:
    const TreeNode* SelectedItem() const;
    void CopyField(const TreeNode& item, int row);

    Context m_c;
};

}  // namespace quillock
