// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DialogTheme.h"

#include <QDialog>

#include "widgets/CGuiButton.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"
#include "widgets/PanePalette.h"

namespace quillock {

int CurrentDialogStyle() {
    return g_bOfficeXpTheme != 0 ? STYLE_OFFICE_XP : STYLE_OFFICE_2003;
}

void ApplyDialogTheme(QDialog* dialog) {
    if (dialog == nullptr) {
        return;
    }
    // The whole palette, not just the face: with a dark desktop scheme the dialog would
    // otherwise draw the desktop's light text on the theme's light face.
    dialog->setPalette(FacePalette(GuiDrawLayer::GetRGBColorFace(CurrentDialogStyle())));
    dialog->setAutoFillBackground(true);
    const bool officeXp = g_bOfficeXpTheme != 0;
    for (CGuiButton* button : dialog->findChildren<CGuiButton*>()) {
        button->ApplyTheme(officeXp);
    }
}

}  // namespace quillock
