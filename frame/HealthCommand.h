#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;
class PasswordDocument;

// Tools > Password Health...: checks every password of the open file in the health dialog and,
// when the user double-clicks a finding, selects its item in the tree.
class HealthCommand {
  public:
    HealthCommand(CMainFrame& frame, PasswordDocument& doc) : m_frame(frame), m_doc(doc) {}
    void Register(CommandRouter& router);

    void ShowHealth();

  private:
    CMainFrame& m_frame;
    PasswordDocument& m_doc;
};

}  // namespace quillock
