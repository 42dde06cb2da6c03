// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "commands/CommandState.h"
#include "store/InterchangeFormat.h"

namespace quillock {

// Everything the window shows of one command. Menus, the toolbar, context menus and the
// shortcut bar are built from lists of IDs that point here, so one ID always does one thing.
struct CommandInfo {
    int id;
    const char* text;      // menu text, with its mnemonic
    const char* shortcut;  // key sequence as the menu shows it, or null
    const char* prompt;    // status-bar prompt
    const char* tooltip;   // toolbar tooltip, or null when the command has no button
    int image;             // index into the toolbar strip, or -1
    EnableRule rule;
};

const std::vector<CommandInfo>& CommandTable();
// The entry of `id`, or null for an ID that is not a command of the window.
const CommandInfo* FindCommand(int id);

// A menu as data: commands, separators, submenus and the place of the recent-file list.
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu, RecentFiles };
    Kind kind = Kind::Command;
    int id = 0;                       // Command
    const char* text = nullptr;       // Submenu caption, or a text that differs from the table's
    std::vector<MenuEntry> children;  // Submenu
};

// The formats of the store's format table that have menu entries of their own: those read by
// a reader of another manager's export (this program's own files and lines have their three
// entries), and those written by a writer of the store (the workbook has its entry).
std::vector<const InterchangeFormat*> ImportMenuFormats();
std::vector<const InterchangeFormat*> ExportMenuFormats();
// The command of a format's import or export entry, and back: nullptr for an id that is none.
int ImportCommandOf(const InterchangeFormat& format);
int ExportCommandOf(const InterchangeFormat& format);
const InterchangeFormat* ImportFormatOf(int id);
const InterchangeFormat* ExportFormatOf(int id);

// The menu bar, in order: one Submenu entry per menu.
const std::vector<MenuEntry>& MainMenuLayout();
// The context menus: 0 for the root, 1 for a category, 2 for an item (by the clicked record's
// kind), 3 for the field list. Any other index gives an empty menu.
const std::vector<MenuEntry>& ContextMenuLayout(int submenu);
// The toolbar buttons in order; 0 stands for a separator between groups.
const std::vector<int>& ToolbarLayout();

}  // namespace quillock
