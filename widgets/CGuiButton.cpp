// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiButton.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/FocusFrame.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"

namespace quillock {

CGuiButton::CGuiButton(QWidget* parent) : CGuiButton(QString(), QString(), parent) {}

CGuiButton::CGuiButton(const QString& plainCaption, const QString& themedCaption, QWidget* parent)
    : QPushButton(parent), m_style(GuiDrawLayer::m_Style) {
    // Hover events cause repaints, so underMouse() below gives the hot colours as the pointer
    // comes and goes.
    setAttribute(Qt::WA_Hover);
    SetThemeCaptions(plainCaption, themedCaption);
    // The button shows the plain caption until ApplyTheme picks one.
    SetCaption(plainCaption);
}

void CGuiButton::SetStyleBorder(int border) {
    m_border = border;
    update();
}

void CGuiButton::SetCaption(const QString& caption) {
    m_caption = caption;
    // The caption is kept even while it is hidden, so ShowText(true) brings it back.
    setText(m_showText ? caption : QString());
}

void CGuiButton::ShowText(bool show) {
    m_showText = show;
    SetCaption(m_caption);
}

void CGuiButton::SetThemeCaptions(const QString& plainCaption, const QString& themedCaption) {
    m_plainCaption = plainCaption;
    // An empty themed caption falls back to the plain one.
    m_themedCaption = themedCaption.isEmpty() ? plainCaption : themedCaption;
}

void CGuiButton::ApplyTheme(bool officeXp) {
    SetStyle(officeXp ? STYLE_OFFICE_XP : STYLE_OFFICE_2003);
    SetStyleBorder(officeXp ? kBorderPlain : kBorderDrawn);
    const QString& caption = officeXp ? m_plainCaption : m_themedCaption;
    // An empty caption means the button was given no theme captions, so its current text is left
    // as it is.
    if (!caption.isEmpty()) {
        SetCaption(caption);
    }
}

void CGuiButton::SetStyle(int style) {
    m_style = style;
    update();
}

void CGuiButton::paintEvent(QPaintEvent* event) {
    // With the plain border, QPushButton paints everything, focus included.
    if (m_border == kBorderPlain) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a 1-pixel antialiased pen on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor fill = GuiDrawLayer::GetRGBColorFace(m_style);
    QColor border = GuiDrawLayer::GetRGBColorShadow(m_style);
    // Pressed wins over hot; a disabled button always keeps the face colours.
    if (isEnabled() && (isDown() || isChecked())) {
        fill = GuiDrawLayer::GetRGBColorPressed(m_style);
        border = GuiDrawLayer::GetRGBColorHotBorder(m_style);
    } else if (isEnabled() && underMouse()) {
        fill = GuiDrawLayer::GetRGBColorHot(m_style);
        border = GuiDrawLayer::GetRGBColorHotBorder(m_style);
    }
    if (GuiDrawLayer::IsGradientStyle(m_style)) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, fill.lighter(108));
        gradient.setColorAt(1, fill.darker(106));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(fill);
    }
    // The default button gets a 2-pixel pen, and its box is pulled in another half pixel so that
    // the wider line stays inside the widget.
    painter.setPen(QPen(border, isDefault() ? 2 : 1));
    painter.drawRoundedRect(isDefault() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, 3, 3);

    QRect content = rect().adjusted(6, 2, -6, -2);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QPixmap pixmap = icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const bool alone = text().isEmpty();
        // An icon alone is centred; beside text it sits at the left, and the text is centred in
        // what is left after a 4-pixel gap.
        const int x =
            alone ? content.left() + (content.width() - size.width()) / 2 : content.left();
        painter.drawPixmap(x, content.top() + (content.height() - size.height()) / 2, pixmap);
        content.setLeft(x + size.width() + 4);
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // TextShowMnemonic draws the & of a caption such as "&Find Next" as an underline.
    painter.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    // The focus frame is drawn last, 3 pixels in, over the face.
    DrawFocusFrame(painter, this, rect().adjusted(3, 3, -3, -3));
}

}  // namespace quillock
