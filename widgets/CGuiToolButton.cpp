// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiToolButton.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/FocusFrame.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

namespace {

// kPad is the margin on each side of the contents; kSpacing is the gap between picture and
// caption.
constexpr int kPad = 4;
constexpr int kSpacing = 4;
// With the mnemonic flag a single '&' underlines the letter after it and is not drawn itself. The
// wrap flags are used only for stacked buttons.
constexpr int kTextFlags = Qt::TextShowMnemonic;
constexpr int kWrapFlags = Qt::TextShowMnemonic | Qt::TextWordWrap | Qt::AlignHCenter;

}  // namespace

// The defaults suit the caption bar: a 16x16 picture beside the caption. Tab focus means a mouse
// click does not take the focus. The lambda reads m_command when clicked, so SetCommand changes
// what later clicks send.
CGuiToolButton::CGuiToolButton(int command, QWidget* parent)
    : QToolButton(parent), m_command(command), m_style(GuiDrawLayer::m_Style) {
    // Repainted as the pointer comes and goes, for the hot look.
    setAttribute(Qt::WA_Hover);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] { emit commandTriggered(m_command); });
}

void CGuiToolButton::SetImage(const QPixmap& image) {
    m_image = image;
    if (!image.isNull()) {
        // The icon size follows the picture's device-independent size, so a 64x64 pixmap with a
        // device pixel ratio of 2 gives 32x32. A null picture keeps the earlier icon size.
        setIconSize(image.deviceIndependentSize().toSize());
    }
    // The size hints depend on the picture, so layouts must ask again.
    updateGeometry();
    update();
}

void CGuiToolButton::SetColor(const QColor& color) {
    m_color = color;
    update();
}

void CGuiToolButton::SetFontColor(const QColor& color) {
    m_fontColor = color;
    update();
}

QColor CGuiToolButton::fontColor() const {
    return m_fontColor.isValid() ? m_fontColor : palette().color(QPalette::ButtonText);
}

void CGuiToolButton::SetCaption(const QString& caption) {
    setText(caption);
    updateGeometry();
    update();
}

void CGuiToolButton::SetStyle(int style) {
    m_style = style;
    update();
}

QSize CGuiToolButton::imageSpace() const {
    // The pages keep room for a missing picture so that their captions still line up.
    if (m_image.isNull() && !isStacked()) {
        return {0, 0};
    }
    return iconSize();
}

// Gives the height of the caption wrapped to textWidth, recomputed only when the width, text or
// font differ from the last call.
int CGuiToolButton::wrappedTextHeight(int textWidth) const {
    if (text().isEmpty()) {
        return 0;
    }
    // Layouts ask for the same width many times over; wrapping text is not cheap.
    if (textWidth != m_wrapWidth || text() != m_wrapText || font() != m_wrapFont) {
        m_wrapWidth = textWidth;
        m_wrapText = text();
        m_wrapFont = font();
        // The 10000-pixel-tall box keeps the measured height from being clipped. qMax(1, …) keeps
        // the box at least one pixel wide when a layout offers less than the padding, for example
        // a width of 6 giving -2.
        m_wrapHeight = fontMetrics()
                           .boundingRect(QRect(0, 0, qMax(1, textWidth), 10000), kWrapFlags, text())
                           .height();
    }
    return m_wrapHeight;
}

// Beside layout example: a 16x16 picture and a caption 40x14 give a width of 16 + 4 + 40 + 8 = 68
// and a height of max(16, 14) + 8 = 24. Stacked buttons take their height from heightForWidth at
// the natural width.
QSize CGuiToolButton::sizeHint() const {
    const QSize image = imageSpace();
    const QSize textSize = fontMetrics().size(kTextFlags, text());
    if (isStacked()) {
        const int width = qMax(image.width(), textSize.width()) + 2 * kPad;
        return {width, heightForWidth(width)};
    }
    // The gap is added only when both a picture and a caption take room.
    const int gap = !image.isEmpty() && !text().isEmpty() ? kSpacing : 0;
    return {image.width() + gap + textSize.width() + 2 * kPad,
            qMax(image.height(), textSize.height()) + 2 * kPad};
}

QSize CGuiToolButton::minimumSizeHint() const {
    const QSize image = imageSpace();
    if (isStacked()) {
        // Wide enough for the picture and the longest word; the rest wraps.
        int word = 0;
        // Words are split on single spaces only, so a caption with no spaces cannot wrap narrower
        // than its full width.
        for (const QString& part : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            word = qMax(word, fontMetrics().size(kTextFlags, part).width());
        }
        const int width = qMax(image.width(), word) + 2 * kPad;
        return {width, heightForWidth(width)};
    }
    // A long file name is shortened with an ellipsis rather than widening the window.
    return {image.width() + 2 * kPad + fontMetrics().averageCharWidth() * 3,
            qMax(image.height(), fontMetrics().height()) + 2 * kPad};
}

bool CGuiToolButton::hasHeightForWidth() const {
    // Only stacked buttons trade height for width; beside buttons have a fixed height.
    return isStacked();
}

int CGuiToolButton::heightForWidth(int width) const {
    if (!isStacked()) {
        return sizeHint().height();
    }
    const int textHeight = wrappedTextHeight(width - 2 * kPad);
    return imageSpace().height() + (textHeight > 0 ? kSpacing + textHeight : 0) + 2 * kPad;
}

void CGuiToolButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    // An invalid colour skips the fill, so the parent's background shows through.
    if (m_color.isValid()) {
        painter.fillRect(area, m_color);
    }

    // Checked buttons look pressed. The hot or pressed box is drawn only on enabled buttons.
    const bool pressed = isDown() || isChecked();
    if (isEnabled() && (pressed || underMouse())) {
        const QColor fill = pressed ? GuiDrawLayer::GetRGBColorPressed(m_style)
                                    : GuiDrawLayer::GetRGBColorHot(m_style);
        // The half-pixel inset puts the one-pixel antialiased border on pixel centres, so it stays
        // sharp.
        const QRectF box = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
        if (GuiDrawLayer::IsGradientStyle(m_style)) {
            QLinearGradient gradient(box.topLeft(), box.bottomLeft());
            gradient.setColorAt(0, fill.lighter(112));
            gradient.setColorAt(1, fill);
            painter.setBrush(gradient);
        } else {
            painter.setBrush(fill);
        }
        painter.setPen(GuiDrawLayer::GetRGBColorHotBorder(m_style));
        painter.drawRoundedRect(box, 2, 2);
    }

    const QRect inner = area.adjusted(kPad, kPad, -kPad, -kPad);
    const QSize image = imageSpace();
    QRect imageRect;
    QRect textRect;
    if (isStacked()) {
        // Stacked: the picture is centred across the top and the caption fills the rest below it.
        // Beside: the picture is centred vertically at the left and the caption starts after it.
        imageRect = QRect(inner.left() + (inner.width() - image.width()) / 2, inner.top(),
                          image.width(), image.height());
        textRect = inner.adjusted(0, image.height() + kSpacing, 0, 0);
    } else {
        imageRect = QRect(inner.left(), inner.top() + (inner.height() - image.height()) / 2,
                          image.width(), image.height());
        const int gap = image.isEmpty() ? 0 : kSpacing;
        textRect = inner.adjusted(image.width() + gap, 0, 0, 0);
    }

    if (!m_image.isNull()) {
        if (!isEnabled()) {
            // Disabled pictures are drawn at 40% opacity; the opacity is reset afterwards so the
            // caption is not faded as well.
            painter.setOpacity(0.4);
        }
        painter.drawPixmap(imageRect, m_image);
        painter.setOpacity(1.0);
    }

    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? fontColor()
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText));
        if (isStacked()) {
            painter.drawText(textRect, kWrapFlags | Qt::AlignTop, text());
        } else {
            const QString shown =
                fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width(), kTextFlags);
            painter.drawText(textRect, kTextFlags | Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    }

    // The frame sits 2 pixels inside the edge and appears only while the button has the focus.
    DrawFocusFrame(painter, this, area.adjusted(2, 2, -2, -2));
}

}  // namespace quillock
