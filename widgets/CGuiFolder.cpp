// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CGuiFolder.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/CGuiFolderHeader.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

CGuiFolder::CGuiFolder(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_style(GuiDrawLayer::m_Style) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAutoFillBackground(true);
    // This gives the initial style's face colour to the palette before any folder exists.
    SetStyle(m_style);
}

int CGuiFolder::AddFolder(QWidget* page, const QString& caption) {
    // The new folder's index is the count before it is appended.
    const int index = FolderCount();
    auto* header = new CGuiFolderHeader(caption, this);
    header->SetStyle(m_style);
    // The captured index stays right because folders are only ever appended.
    connect(header, &CGuiFolderHeader::clicked, this, [this, index] { SelectFolder(index); });

    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Because the page is resized to the area's width, only a vertical scroll bar is ever needed.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(page);
    // The page stays hidden until its folder is selected.
    area->hide();

    m_layout->addWidget(header);
    // The layout runs header, area, header, area and so on; only the open area is shown, and its
    // stretch of 1 gives it all the height the fixed-height headers leave.
    m_layout->addWidget(area, 1);
    m_folders.append({page, header, area});
    if (m_current < 0) {
        // Only the first folder added opens on its own.
        SelectFolder(index);
    }
    return index;
}

bool CGuiFolder::SelectFolder(int index) {
    if (index < 0 || index >= FolderCount()) {
        return false;
    }
    m_current = index;
    // Every other area is hidden; selecting the open folder again still emits folderChanged.
    for (int i = 0; i < FolderCount(); ++i) {
        m_folders[i].area->setVisible(i == index);
        m_folders[i].header->SetOpen(i == index);
    }
    emit folderChanged(index);
    return true;
}

QString CGuiFolder::FolderCaption(int index) const {
    const CGuiFolderHeader* header = FolderHeader(index);
    return header != nullptr ? header->text() : QString();
}

QWidget* CGuiFolder::FolderPage(int index) const {
    return index >= 0 && index < FolderCount() ? m_folders[index].page : nullptr;
}

CGuiFolderHeader* CGuiFolder::FolderHeader(int index) const {
    return index >= 0 && index < FolderCount() ? m_folders[index].header : nullptr;
}

void CGuiFolder::SetStyle(int style) {
    m_style = style;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, GuiDrawLayer::GetRGBColorFace(style));
    // The folder headers draw their captions in ButtonText, which they take from this widget's
    // palette.
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);
    for (const Folder& folder : m_folders) {
        folder.header->SetStyle(style);
    }
    update();
}

}  // namespace quillock
