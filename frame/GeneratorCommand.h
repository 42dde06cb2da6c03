#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;

// Tools > Password Generator: runs the generator dialog over the main window. It needs no open
// file and keeps nothing between runs; copies go through the window's clipboard service.
class GeneratorCommand {
  public:
    explicit GeneratorCommand(CMainFrame& frame) : m_frame(frame) {}
    void Register(CommandRouter& router);

    void ShowGenerator();

  private:
    CMainFrame& m_frame;
};

}  // namespace quillock
