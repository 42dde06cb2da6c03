// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PanePalette.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quillock {

namespace {

// Relative luminance, from 0 for black to 1 for white. Each channel in 0..1 is linearised,
// straight below 0.03928 and on the 2.4 power curve above it. The channels are then weighted so
// that green counts most and blue least.
double Luminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The grey of disabled text on the white panes that KeepDarkTextOnWhite sets up.
const QColor kDisabledText(109, 109, 109);

// Black wins a tie because of the >=. A mid grey such as (128, 128, 128) has a luminance of about
// 0.22, which gives 5.3:1 with black and 3.9:1 with white, so it gets black text.
QColor ContrastingText(const QColor& face) {
    return ContrastRatio(face, Qt::black) >= ContrastRatio(face, Qt::white) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

}  // namespace

// The larger luminance always goes on top, so the order of a and b does not matter. Black and
// white give 1.05 / 0.05 = 21, and equal colours give 1.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// All three colour groups are set, so a dark desktop scheme cannot bring light text onto the white
// base in any state.
void KeepDarkTextOnWhite(QWidget* pane) {
    QPalette palette = pane->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text,
                         group == QPalette::Disabled ? kDisabledText : QColor(Qt::black));
    }
    pane->setPalette(palette);
}

void SetFaceWithText(QWidget* bar, const QColor& face) {
    // Black on a light face, white on a dark one: whichever contrasts more.
    const QColor text = ContrastingText(face);
    QPalette palette = bar->palette();
    // Only the Active and Inactive groups get the face's text colour. The Disabled group below
    // gets just the face for its backgrounds, and its text colours stay as the palette had them.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, face);
    palette.setColor(QPalette::Disabled, QPalette::Button, face);
    bar->setPalette(palette);
}

QPalette FacePalette(const QColor& face) {
    // Qt derives the shades of the buttons' bevels and frames from the face; the rest is set
    // here so that it does not depend on the face being light.
    QPalette palette(face, face);
    const QColor text = ContrastingText(face);
    // light is true exactly when black text was chosen, that is, when the face is light; every
    // colour below is picked for that side.
    const bool light = text == QColor(Qt::black);
    const QColor base = light ? QColor(Qt::white) : QColor(Qt::black);
    // Greyed out, yet still readable: at least 4.5:1 on the face and on the edit boxes.
    const QColor disabled = light ? QColor(92, 92, 92) : QColor(170, 170, 170);
    const QColor link = light ? QColor(0, 0, 180) : QColor(140, 180, 255);
    const QColor visited = light ? QColor(100, 0, 140) : QColor(210, 160, 255);
    const QColor highlight = light ? QColor(0, 84, 166) : QColor(120, 170, 230);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // In the Disabled group, edit boxes take the face as their base and every text takes the
        // greyed colour, so a disabled box blends into the surface.
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::WindowText, off ? disabled : text);
        palette.setColor(group, QPalette::ButtonText, off ? disabled : text);
        palette.setColor(group, QPalette::Base, off ? face : base);
        palette.setColor(group, QPalette::AlternateBase, face);
        palette.setColor(group, QPalette::Text, off ? disabled : text);
        palette.setColor(group, QPalette::PlaceholderText, disabled);
        palette.setColor(group, QPalette::BrightText, base);
        palette.setColor(group, QPalette::Link, link);
        palette.setColor(group, QPalette::LinkVisited, visited);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, base);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    return palette;
}

}  // namespace quillock
