// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FocusFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace quillock {

// The focus options take the widget's palette and state from initFrom, so the frame is drawn the
// way the widget's style draws it for that widget.
void DrawFocusFrame(QPainter& painter, QWidget* widget, const QRect& rect) {
    if (!widget->hasFocus()) {
        return;
    }
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = rect;
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

}  // namespace quillock
