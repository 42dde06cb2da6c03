// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiFolderHeader.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/FocusFrame.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

namespace {
// Space around the caption, horizontally and vertically.
constexpr int kPadX = 8;
constexpr int kPadY = 5;
}  // namespace

CGuiFolderHeader::CGuiFolderHeader(const QString& caption, QWidget* parent)
    : QAbstractButton(parent), m_style(GuiDrawLayer::m_Style) {
    // Repainted as the pointer comes and goes, for the hot look.
    setAttribute(Qt::WA_Hover);
    setText(caption);
    // Only Tab gives a header the focus; clicking it does not.
    setFocusPolicy(Qt::TabFocus);
    // A fixed height keeps the headers from stretching, so the open page gets the spare room.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void CGuiFolderHeader::SetOpen(bool open) {
    m_open = open;
    update();
}

void CGuiFolderHeader::SetStyle(int style) {
    m_style = style;
    update();
}

QSize CGuiFolderHeader::sizeHint() const {
    // Measured with TextShowMnemonic so that a & in the caption is not counted.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    return {textSize.width() + 2 * kPadX, textSize.height() + 2 * kPadY};
}

void CGuiFolderHeader::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect();
    const QColor shadow = GuiDrawLayer::GetRGBColorShadow(m_style);
    // The open header is darkened more, 112 against 104, so it stands out from the closed ones.
    QColor fill = GuiDrawLayer::GetRGBColorFace(m_style).darker(m_open ? 112 : 104);
    // Pressed wins over hot, and hot wins over the open or closed face.
    if (isDown()) {
        fill = GuiDrawLayer::GetRGBColorPressed(m_style);
    } else if (underMouse()) {
        fill = GuiDrawLayer::GetRGBColorHot(m_style);
    }
    if (GuiDrawLayer::IsGradientStyle(m_style)) {
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, fill.lighter(110));
        gradient.setColorAt(1, fill.darker(108));
        painter.fillRect(area, gradient);
    } else {
        painter.fillRect(area, fill);
    }
    // A light top edge and a shadow bottom edge make each header look like a raised bar.
    painter.setPen(GuiDrawLayer::GetRGBColorBTNHigh());
    painter.drawLine(area.topLeft(), area.topRight());
    painter.setPen(shadow);
    painter.drawLine(area.bottomLeft(), area.bottomRight());

    painter.setPen(palette().color(QPalette::ButtonText));
    // The caption is centred between the side paddings.
    painter.drawText(area.adjusted(kPadX, 0, -kPadX, 0), Qt::AlignCenter | Qt::TextShowMnemonic,
                     text());

    // The focus frame is drawn last, 2 pixels inside the edge.
    DrawFocusFrame(painter, this, area.adjusted(2, 2, -2, -2));
}

}  // namespace quillock
