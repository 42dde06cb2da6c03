// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include "commands/CommandTable.h"

class QAction;
class QMenu;

namespace quillock {

// Fills a menu from its layout with the window's shared command actions, so a menu entry
// enables and runs exactly like the same command elsewhere. An entry whose text differs from
// the command's gets an action of its own that follows and triggers the shared one.
// Recent-file entries are left to the caller, through `recentFiles`.
void FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries,
              const std::function<QAction*(int id)>& actionFor,
              const std::function<void(QMenu*, const MenuEntry&)>& recentFiles = {});

}  // namespace quillock
