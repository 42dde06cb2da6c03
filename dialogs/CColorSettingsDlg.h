// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

#include "store/FileSettings.h"

namespace quillock {

class CColorSwatch;
class Prompts;

// "Color Settings": the text colours of the category tree for the open file, from top to
// bottom the root, the categories and the items. A click on a swatch (or Space on it) opens
// the colour chooser at its colour; only OK hands the choices on.
class CColorSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    enum Kind { kRoot, kCategory, kItem };

    explicit CColorSettingsDlg(Prompts& prompts, QWidget* parent = nullptr);

    // Colours are 0x00BBGGRR, as the file keeps them.
    void SetColours(ColorRef root, ColorRef category, ColorRef item);
    ColorRef Colour(Kind kind) const;

  private:
    void ChooseColour(Kind kind);

    Prompts& m_prompts;
    std::array<CColorSwatch*, 3> m_swatches{};
};

}  // namespace quillock
