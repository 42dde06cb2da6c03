// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace quillock {

// Palettes that keep painted surfaces readable whatever the desktop's colour scheme: a pane
// drawn white keeps dark text, and a bar given a face colour of a display style gets a text
// colour that contrasts with that face. Explicitly set roles survive later changes of the
// application palette.
void KeepDarkTextOnWhite(QWidget* pane);
void SetFaceWithText(QWidget* bar, const QColor& face);

// A whole palette for a surface drawn in `face` (a dialog in a display style's face colour):
// every role set, so none of the desktop's scheme shows through. Texts, buttons, edit boxes,
// links, placeholders and disabled texts all read on the face or on the edit boxes' white.
QPalette FacePalette(const QColor& face);

// The contrast ratio of two colours as the accessibility guidelines measure it: 1 (none) to 21
// (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace quillock
