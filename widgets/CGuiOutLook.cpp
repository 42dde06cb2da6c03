// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiOutLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/CGuiToolButton.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

namespace {
// The room an item keeps for its picture. SetImage replaces it with the picture's own size, but a
// missing picture still reserves 32x32 so captions line up.
constexpr int kImageSize = 32;
}

CGuiOutLook::CGuiOutLook(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_style(GuiDrawLayer::m_Style) {
    m_layout->setContentsMargins(6, 8, 6, 8);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
    // Called once here so the background and caption colours are in the palette from the start.
    SetStyle(m_style);
}

// Unlike the mini tool strip, existing items are given their pictures again, by the image index
// stored in each Item.
void CGuiOutLook::SetImageList(const QList<QPixmap>& images) {
    m_images = images;
    for (const Item& item : m_items) {
        item.button->SetImage(m_images.value(item.image));
    }
}

CGuiToolButton* CGuiOutLook::AddItem(int command, const QString& caption, int image,
                                     const QString& tooltip) {
    auto* button = new CGuiToolButton(command, this);
    // Text under the icon is what the button treats as stacked: a wrapped caption and a height
    // that depends on the width.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kImageSize, kImageSize));
    button->SetImage(m_images.value(image));
    button->SetCaption(caption);
    button->SetToolTip(tooltip);
    button->SetStyle(m_style);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(button, &CGuiToolButton::commandTriggered, this, &CGuiOutLook::commandTriggered);
    // Before the closing stretch, so the items stay packed at the top.
    m_layout->insertWidget(m_layout->count() - 1, button);
    // The image index is kept so that a later SetImageList can look the picture up again.
    m_items.append({command, image, button});
    return button;
}

// Linear search; with duplicate commands the first item added wins.
CGuiToolButton* CGuiOutLook::GetButton(int command) const {
    for (const Item& item : m_items) {
        if (item.command == command) {
            return item.button;
        }
    }
    return nullptr;
}

void CGuiOutLook::SetStyle(int style) {
    m_style = style;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, GuiDrawLayer::GetRGBColorFace(style));
    // The buttons draw their captions in the palette's ButtonText unless given a font colour, so
    // the captions come out black on the face.
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);
    for (const Item& item : m_items) {
        item.button->SetStyle(style);
    }
    update();
}

// The widget paints its own background: a left-to-right gradient from the light face to the face
// in gradient styles, otherwise the flat face colour.
void CGuiOutLook::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = rect();
    const QColor face = GuiDrawLayer::GetRGBColorFace(m_style);
    if (GuiDrawLayer::IsGradientStyle(m_style)) {
        QLinearGradient gradient(area.topLeft(), area.topRight());
        gradient.setColorAt(0, GuiDrawLayer::GetRGBColorFaceLight(m_style));
        gradient.setColorAt(1, face);
        painter.fillRect(area, gradient);
    } else {
        painter.fillRect(area, face);
    }
}

}  // namespace quillock
