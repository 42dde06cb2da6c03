#pragma once

#include <string>

#include "store/Import.h"

namespace quillock {

class CMainFrame;
class CommandRouter;
class PasswordDocument;

// The three imports into the open file: from another password file, and from comma- or
// tab-separated text, below the selected root or category.
class ImportCommands {
  public:
    ImportCommands(CMainFrame& frame, PasswordDocument& document)
        : m_frame(frame), m_doc(document) {}
    void Register(CommandRouter& router);

    void ImportQuillockFile();
    void ImportSeparatedText(bool tabs);

  private:
    // Opens the imported records below the target so the user sees what arrived.
    void ShowTarget();
    // Reads another password file, legacy or sealed, behind its password, below `target`.
    ImportReport ReadQuillockFile(const std::string& path, TreeNode* target);

    CMainFrame& m_frame;
    PasswordDocument& m_doc;
};

}  // namespace quillock
