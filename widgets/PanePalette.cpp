#include "widgets/PanePalette.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quillock {

namespace {

double Luminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

const QColor kDisabledText(109, 109, 109);

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
    const QColor text = ContrastRatio(face, Qt::black) >= ContrastRatio(face, Qt::white)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    QPalette palette = bar->palette();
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

}  // namespace quillock
