// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

namespace quillock {

class AppSettings;
class ClipboardService;
class CommandRouter;
class Panes;
class Prompts;

// Tools > Password Generator: runs the generator dialog over the main window. It needs no open
// file; it starts from the groups and length last chosen (in the settings, which the companion's
// `generate` shares) and keeps the new choice. Copies go through the window's clipboard service.
class GeneratorCommand {
  public:
    struct Context {
        std::function<AppSettings*()> settings;  // null: the choice is not kept
        Prompts& prompts;
        ClipboardService& clipboard;
        Panes& panes;
    };

    explicit GeneratorCommand(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    void ShowGenerator();

  private:
    Context m_c;
};

}  // namespace quillock
