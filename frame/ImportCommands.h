// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "store/Import.h"

namespace quillock {

class CommandRouter;
class Panes;
class PasswordDocument;
class Prompts;

// The three imports into the open file: from another password file, and from comma- or
// tab-separated text, below the selected root or category.
class ImportCommands {
  public:
    struct Context {
        PasswordDocument& document;
        Prompts& prompts;
        Panes& panes;
    };

    explicit ImportCommands(Context context) : m_c(context) {}
    void Register(CommandRouter& router);

    void ImportQuillockFile();
    void ImportSeparatedText(bool tabs);

  private:
    // Opens the imported records below the target so the user sees what arrived.
    void ShowTarget();
    // Reads another password file, legacy or sealed, behind its password, below `target`.
    ImportReport ReadQuillockFile(const std::string& path, TreeNode* target);

    Context m_c;
};

}  // namespace quillock
