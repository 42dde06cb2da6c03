// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiMiniTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "widgets/CGuiToolButton.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

// The layout starts with only a trailing stretch, and later widgets are inserted around it: the
// caption goes at index 0, and buttons and the edit box go at count() - 1, just before the
// stretch. So the order is caption, then buttons and edit in call order, then stretch. The style
// is read from GuiDrawLayer::m_Style once, here.
CGuiMiniTool::CGuiMiniTool(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_style(GuiDrawLayer::m_Style) {
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // Keeps the contents packed at the left when the strip is wider than they are.
    m_layout->addStretch(1);
    // Auto-fill paints the palette's Window colour, which SetColor sets; the starting colour is
    // the style's shadow colour.
    setAutoFillBackground(true);
    SetColor(GuiDrawLayer::GetRGBColorShadow(m_style));
}

// Only stores the list, so buttons already added keep the picture they were given.
void CGuiMiniTool::SetImageList(const QList<QPixmap>& images) {
    m_images = images;
}

CGuiToolButton* CGuiMiniTool::AddButton(int image, int command, const QString& caption,
                                        const QString& tooltip) {
    auto* button = new CGuiToolButton(command, this);
    // QList::value gives a null pixmap for an index outside the list, so the button shows its
    // caption alone.
    button->SetImage(m_images.value(image));
    button->SetCaption(caption);
    button->SetToolTip(tooltip);
    button->SetStyle(m_style);
    connect(button, &CGuiToolButton::commandTriggered, this, &CGuiMiniTool::commandTriggered);
    // Just before the trailing stretch. With only the stretch present, count() is 1, so the first
    // button goes at index 0.
    m_layout->insertWidget(m_layout->count() - 1, button);
    m_buttons.append(button);
    return button;
}

// Linear search; when two buttons send the same command, the first one added is returned.
CGuiToolButton* CGuiMiniTool::GetButton(int command) const {
    for (CGuiToolButton* button : m_buttons) {
        if (button->command() == command) {
            return button;
        }
    }
    return nullptr;
}

void CGuiMiniTool::CreateEdit(QLineEdit* edit, int width) {
    m_edit = edit;
    edit->setParent(this);
    edit->setFixedWidth(width);
    m_layout->insertWidget(m_layout->count() - 1, edit);
    edit->show();
    // Covers the order caption-then-edit; SetCaption links the two when the edit box comes first.
    if (m_caption != nullptr) {
        m_caption->setBuddy(edit);
    }
}

void CGuiMiniTool::SetCaption(const QString& text) {
    if (m_caption == nullptr) {
        m_caption = new QLabel(this);
        m_layout->insertWidget(0, m_caption);
    }
    m_caption->setText(text);
    // Before any edit box exists m_edit is null, so the label has no buddy until CreateEdit gives
    // it one.
    m_caption->setBuddy(m_edit);
}

void CGuiMiniTool::SetColorCaption(const QColor& color) {
    // Without a caption the colour is dropped and is not applied to a caption created later.
    if (m_caption == nullptr) {
        return;
    }
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, color);
    m_caption->setPalette(palette);
}

// The colour is stored for color() and also put in the palette's Window role, which the
// auto-filled background paints.
void CGuiMiniTool::SetColor(const QColor& color) {
    m_color = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void CGuiMiniTool::AutoSize(bool autoSize) {
    // Fixed pins the width to the layout's size hint, the sum of its contents; Preferred lets the
    // parent's layout stretch or shrink it. The height policy stays Preferred either way.
    setSizePolicy(autoSize ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateGeometry();
}

// Only the buttons follow the new style; the strip's background keeps the colour last given to
// SetColor.
void CGuiMiniTool::SetStyle(int style) {
    m_style = style;
    for (CGuiToolButton* button : m_buttons) {
        button->SetStyle(style);
    }
    update();
}

}  // namespace quillock
