// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GuiCapOutBar.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "widgets/CGuiMiniSplitter.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

// The bar has a fixed height and takes all the width offered. The bottom margin of 3 keeps the
// contents clear of the shadow line drawn along the bottom edge.
GuiCapOutBar::GuiCapOutBar(QWidget* parent, int height)
    : QWidget(parent), m_style(GuiDrawLayer::m_Style) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 3);
    applyColors();
}

bool GuiCapOutBar::SetSplitter(CGuiMiniSplitter* splitter) {
    // Only one splitter can be held: a null splitter or a second call returns false and leaves the
    // bar unchanged.
    if (splitter == nullptr || m_splitter != nullptr) {
        return false;
    }
    m_splitter = splitter;
    // layout() is the horizontal layout made in the constructor.
    layout()->addWidget(splitter);
    return true;
}

void GuiCapOutBar::SetStyle(int style) {
    m_style = style;
    applyColors();
    update();
}

void GuiCapOutBar::applyColors() {
    QPalette palette = this->palette();
    // The bar paints its own background, but child widgets inherit this palette, so those that
    // fill with the Window colour match the face.
    palette.setColor(QPalette::Window, GuiDrawLayer::GetRGBColorFace(m_style));
    setPalette(palette);
}

void GuiCapOutBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect();
    // A top-to-bottom gradient from the light face to the face in gradient styles, otherwise flat.
    // Either way a one-pixel shadow line follows along the bottom edge.
    if (GuiDrawLayer::IsGradientStyle(m_style)) {
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, GuiDrawLayer::GetRGBColorFaceLight(m_style));
        gradient.setColorAt(1, GuiDrawLayer::GetRGBColorFace(m_style));
        painter.fillRect(area, gradient);
    } else {
        painter.fillRect(area, GuiDrawLayer::GetRGBColorFace(m_style));
    }
    painter.setPen(GuiDrawLayer::GetRGBColorShadow(m_style));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
}

}  // namespace quillock
