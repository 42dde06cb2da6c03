// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QAction;
class QMenu;

namespace quillock {

// The field list's context menu: the list's layout of the window's commands. Its entries look
// and enable as the window's own commands do, but act on the list whatever pane the window
// thinks is active: Modify and Delete run the list's own, every other entry the window's
// command. Without the window's actions an entry is enabled while a record is shown.
class FieldListMenu {
  public:
    struct Handlers {
        // The window's command action by ID; may be empty or give null.
        std::function<QAction*(int id)> shared;
        std::function<void()> modify;
        std::function<void()> remove;
        bool recordShown = false;
    };

    static void Fill(QMenu* menu, const Handlers& handlers);

  private:
    static QAction* EntryFor(int id, QMenu* menu, const Handlers& handlers);
};

}  // namespace quillock
