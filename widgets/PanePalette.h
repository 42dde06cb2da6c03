#pragma once

#include <QColor>

class QWidget;

namespace quillock {

// Palettes that keep painted surfaces readable whatever the desktop's colour scheme: a pane
// drawn white keeps dark text, and a bar given a face colour of a display style gets a text
// colour that contrasts with that face. Explicitly set roles survive later changes of the
// application palette.
void KeepDarkTextOnWhite(QWidget* pane);
void SetFaceWithText(QWidget* bar, const QColor& face);

// The contrast ratio of two colours as the accessibility guidelines measure it: 1 (none) to 21
// (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace quillock
