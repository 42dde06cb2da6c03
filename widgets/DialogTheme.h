// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;

namespace quillock {

// The display style dialogs follow: Office XP while g_bOfficeXpTheme is set, else Office 2003.
int CurrentDialogStyle();

// Gives a dialog the look of the current theme. Call it once the dialog's buttons exist (and
// again before showing a dialog that is kept and reused): the dialog gets the face colour of
// the theme with texts, buttons and white edit boxes that read on it whatever the desktop's
// colour scheme (FacePalette), and every CGuiButton in it
// becomes a plain push button with its plain caption under Office XP, or a drawn button with
// border style 3 and its themed caption under Office 2003.
void ApplyDialogTheme(QDialog* dialog);

}  // namespace quillock
