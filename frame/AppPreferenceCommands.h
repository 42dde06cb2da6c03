#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;

// Tools > Preference > Application Preference: the idle timeout and the close on screen lock.
// The choice is written to the settings and given to the running idle monitor at once.
class AppPreferenceCommands {
  public:
    explicit AppPreferenceCommands(CMainFrame& frame) : m_frame(frame) {}
    void Register(CommandRouter& router);

    void OnAppPreference();

  private:
    CMainFrame& m_frame;
};

}  // namespace quillock
