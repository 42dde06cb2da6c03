// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

namespace quillock {

class AppSettings;
class CommandRouter;
class IdleTimeout;
class Panes;

// Tools > Preference > Application Preference: the idle timeout and the close on screen lock.
// The choice is written to the settings and given to the running idle monitor at once.
class AppPreferenceCommands {
  public:
    struct Context {
        std::function<AppSettings*()> settings;  // null: none are kept
        IdleTimeout& idleTimeout;
        Panes& panes;
    };

    explicit AppPreferenceCommands(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    void OnAppPreference();

  private:
    Context m_c;
};

}  // namespace quillock
