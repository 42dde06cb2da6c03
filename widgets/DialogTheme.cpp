#include "widgets/DialogTheme.h"

#include <QDialog>

#include "widgets/CGuiButton.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"

namespace quillock {

int CurrentDialogStyle() {
    return g_bOfficeXpTheme != 0 ? STYLE_OFFICE_XP : STYLE_OFFICE_2003;
}

void ApplyDialogTheme(QDialog* dialog) {
    if (dialog == nullptr) {
        return;
    }
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, GuiDrawLayer::GetRGBColorFace(CurrentDialogStyle()));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    const bool officeXp = g_bOfficeXpTheme != 0;
    for (CGuiButton* button : dialog->findChildren<CGuiButton*>()) {
        button->ApplyTheme(officeXp);
    }
}

}  // namespace quillock
