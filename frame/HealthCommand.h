// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

namespace quillock {

class AppSettings;
class CommandRouter;
class Panes;
class PasswordDocument;
class Prompts;

// Tools > Password Health...: checks every password of the open file in the health dialog and,
// when the user double-clicks a finding, selects its item in the tree.
class HealthCommand {
  public:
    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: none are kept
        Prompts& prompts;
        Panes& panes;
    };

    explicit HealthCommand(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    void ShowHealth();

  private:
    Context m_c;
};

}  // namespace quillock
