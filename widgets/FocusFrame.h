// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;
class QRect;
class QWidget;

namespace quillock {

// For buttons that paint themselves: the style's focus frame inside `rect`, drawn only while
// `widget` has the keyboard focus.
void DrawFocusFrame(QPainter& painter, QWidget* widget, const QRect& rect);

}  // namespace quillock
