// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quillock {

class ClipboardService;
class CommandRouter;
class Panes;
class PasswordDocument;
class Prompts;
class TreeNode;

// The one-time codes kept with items: "Set Up One-Time Code..." writes an item's settings where
// TotpField places them, and "Copy One-Time Code" (Ctrl+T in the field list) copies the current
// code through the clipboard service, which clears it like a password.
class OneTimeCodeCommands {
  public:
    struct Context {
        PasswordDocument& document;
        Prompts& prompts;
        ClipboardService& clipboard;
        Panes& panes;
    };

    explicit OneTimeCodeCommands(Context context) : m_c(context) {}
    void Register(CommandRouter& router);

    void SetUp();
    void Copy();

  private:
    TreeNode* SelectedItem() const;
    // Writes `address` into the item (and names the field in its category when that is where
    // it goes), through the tree's record changes like every edit of a record.
    void WriteAddress(TreeNode& item, const std::string& address);

    Context m_c;
};

}  // namespace quillock
