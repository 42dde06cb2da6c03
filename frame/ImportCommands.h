#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;

// The three imports into the open file: from another password file, and from comma- or
// tab-separated text, below the selected root or category.
class ImportCommands {
  public:
    explicit ImportCommands(CMainFrame& frame) : m_frame(frame) {}
    void Register(CommandRouter& router);

    void ImportQuillockFile();
    void ImportSeparatedText(bool tabs);

  private:
    // Opens the imported records below the target so the user sees what arrived.
    void ShowTarget();

    CMainFrame& m_frame;
};

}  // namespace quillock
