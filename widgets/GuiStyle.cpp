// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GuiStyle.h"

namespace quillock {

// Every start of the program begins in Office 2003.
int g_bOfficeXpTheme = 0;

}  // namespace quillock
