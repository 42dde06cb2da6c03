// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GuiDrawLayer.h"

#include "widgets/GuiStyle.h"

namespace quillock {

int GuiDrawLayer::m_Style = STYLE_OFFICE_2003;

namespace {

// The menu bar's system buttons have a style of their own but take the colours of whatever
// theme the window is in.
bool IsXp(int style) {
    if (style == STYLE_MENU_SYSBUTTON) {
        style = GuiDrawLayer::m_Style;
    }
    return style == STYLE_OFFICE_XP;
}

}  // namespace

QColor GuiDrawLayer::GetRGBColorFace(int style) {
    return IsXp(style) ? QColor(239, 237, 229) : QColor(216, 231, 252);
}

QColor GuiDrawLayer::GetRGBColorShadow(int style) {
    return IsXp(style) ? QColor(119, 118, 111) : QColor(70, 118, 196);
}

QColor GuiDrawLayer::GetRGBColorBTNHigh() {
    return QColor(255, 255, 255);
}

QColor GuiDrawLayer::GetRGBColorFaceLight(int style) {
    return IsXp(style) ? GetRGBColorFace(style) : QColor(244, 249, 255);
}

QColor GuiDrawLayer::GetRGBColorHot(int style) {
    return IsXp(style) ? QColor(193, 210, 238) : QColor(255, 231, 162);
}

QColor GuiDrawLayer::GetRGBColorHotBorder(int style) {
    return IsXp(style) ? QColor(49, 106, 197) : QColor(0, 45, 150);
}

QColor GuiDrawLayer::GetRGBColorPressed(int style) {
    return IsXp(style) ? QColor(152, 181, 226) : QColor(254, 173, 100);
}

bool GuiDrawLayer::IsGradientStyle(int style) {
    return !IsXp(style);
}

}  // namespace quillock
