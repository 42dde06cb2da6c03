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

// How the window looks and what custom fields are called: the fonts of the three panes (kept
// for the user in the font profile), the tree's text colours of the open file, and the custom
// field names of the selected category.
class PreferenceCommands {
  public:
    struct Context {
        PasswordDocument& document;
        std::function<AppSettings*()> settings;  // null: the fonts are not kept
        Prompts& prompts;
        Panes& panes;
    };

    explicit PreferenceCommands(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    void OnFontPreference();
    void OnColorSettings();
    void OnEditCustomFields();

  private:
    Context m_c;
};

}  // namespace quillock
