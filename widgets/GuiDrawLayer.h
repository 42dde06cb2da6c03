// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace quillock {

// The colours of the two display styles. Every bar, tool, folder and dialog asks here, so the
// window changes its whole look when the style changes and never mixes the two.
class GuiDrawLayer {
  public:
    // The style in force for the whole window; the main frame sets it when the theme changes.
    static int m_Style;

    // Background of bars, folder pages and dialogs.
    static QColor GetRGBColorFace(int style);
    // The darker band of the caption bar; black and white text both read on it.
    static QColor GetRGBColorShadow(int style);
    // Highlight colour for text and lines drawn on the shadow colour.
    static QColor GetRGBColorBTNHigh();

    // The light end of the gradients drawn under Office 2003 (Office XP draws flat).
    static QColor GetRGBColorFaceLight(int style);
    // Fill and outline of a button under the mouse, and the fill while it is pressed.
    static QColor GetRGBColorHot(int style);
    static QColor GetRGBColorHotBorder(int style);
    static QColor GetRGBColorPressed(int style);

    // Whether the style paints gradients (Office 2003) or flat surfaces (Office XP).
    static bool IsGradientStyle(int style);
};

}  // namespace quillock
