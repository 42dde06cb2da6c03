// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace quillock {

namespace {

// Blank space between the frame and the colour, where the focus frame is drawn.
constexpr int kInset = 3;

}  // namespace

CColorSwatch::CColorSwatch(QWidget* parent) : QFrame(parent) {
    // The sunken frame surrounds a kInset-wide margin, and the colour is drawn inside that margin.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // This runs through SetClickable so that the focus policy and the cursor match the clickable
    // default.
    SetClickable(true);
}

void CColorSwatch::SetColour(const QColor& colour) {
    // Setting the same colour again causes no repaint.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void CColorSwatch::SetClickable(bool clickable) {
    m_clickable = clickable;
    // A swatch that cannot be clicked also drops out of the Tab order.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize CColorSwatch::sizeHint() const {
    // One text line plus the inset and the frame on each side; with a 13-pixel font and a 1-pixel
    // frame this is 21, so the hint is 63 by 21.
    const int height = fontMetrics().height() + 2 * (kInset + frameWidth());
    return {height * 3, height};
}

void CColorSwatch::paintEvent(QPaintEvent* event) {
    // The frame is painted first, and the colour then goes inside it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect colourRect = contentsRect().adjusted(kInset, kInset, -kInset, -kInset);
    painter.fillRect(colourRect, m_colour);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame sits 1 pixel inside the contents, in the margin left free around the
        // colour.
        option.rect = contentsRect().adjusted(1, 1, -1, -1);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CColorSwatch::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a clickable swatch arms a click; any other press disarms it.
    m_pressed = m_clickable && event->button() == Qt::LeftButton;
    if (m_pressed)
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void CColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is let go outside the swatch takes the click back, as with a button.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // The press is cleared on every release, so a later release cannot send a second click.
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void CColorSwatch::keyPressEvent(QKeyEvent* event) {
    // Only Space with no modifiers clicks; anything else goes to QFrame.
    if (m_clickable && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace quillock
