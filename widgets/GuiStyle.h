// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quillock {

// The two display styles every bar, button, tool, splitter and folder is drawn in, and the
// style of the menu bar's system buttons.
enum GuiStyle : int {
    STYLE_OFFICE_XP = 0x8001,
    STYLE_OFFICE_2003 = 0x8002,
    STYLE_MENU_SYSBUTTON = 0x8021,
};

// Nonzero while the Office XP theme is in force; dialogs read it when they open and paint.
extern int g_bOfficeXpTheme;

}  // namespace quillock
