#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;

// Tools > Password Generator: runs the generator dialog over the main window. It needs no open
// file; it starts from the groups and length last chosen (in the settings, which the companion's
// `generate` shares) and keeps the new choice. Copies go through the window's clipboard service.
class GeneratorCommand {
  public:
    explicit GeneratorCommand(CMainFrame& frame) : m_frame(frame) {}
    void Register(CommandRouter& router);

    void ShowGenerator();

  private:
    CMainFrame& m_frame;
};

}  // namespace quillock
