// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CaptionBar.h"

#include "widgets/ImageStrips.h"
#include "commands/CommandIds.h"
#include "widgets/CFindEdit.h"
#include "widgets/CGuiMiniSplitter.h"
#include "widgets/CGuiMiniTool.h"
#include "widgets/CGuiToolButton.h"
#include "widgets/GuiDrawLayer.h"

namespace quillock {

namespace {

// Assembles the caption bar: a mini splitter holds a file tool on the left and a find tool on the
// right, both drawing pictures from one small-image strip. The tools and the find box forward
// their commandTriggered signals as the bar's own. SetFileCaption and FileCaption reach the file
// button again by its command ID, and SetStyle restyles the base, both tools, then the colours.
// kFindEditWidth is the width handed to CreateEdit for the find box.
constexpr int kFindEditWidth = 300;

}  // namespace

CaptionBar::CaptionBar(QWidget* parent)
    : GuiCapOutBar(parent),
      m_wndFileTool(new CGuiMiniTool),
      m_wndFindTool(new CGuiMiniTool),
      m_wndCaptionSplitter(new CGuiMiniSplitter),
      m_wndFindEdit(new CFindEdit) {
    SetSplitter(m_wndCaptionSplitter);
    m_wndCaptionSplitter->AddMiniToolLeft(m_wndFileTool);
    m_wndCaptionSplitter->AddMiniToolRight(m_wndFindTool);

    const QList<QPixmap> images =
        LoadBitmapImageList(QString::fromLatin1(pictures::kCaption16), pictures::kSmallImageWidth);
    m_wndFileTool->SetImageList(images);
    m_wndFindTool->SetImageList(images);

    // The button reads "Untitled" until SetFileCaption replaces its caption and tooltip.
    CGuiToolButton* fileButton =
        m_wndFileTool->AddButton(pictures::kCaptionFileImage, cmd::ID_FILE_CAPTION,
                                 QStringLiteral("Untitled   "), QStringLiteral("Untitled   "));
    fileButton->SetFontColor(Qt::black);

    m_wndFindTool->CreateEdit(m_wndFindEdit, kFindEditWidth);
    m_wndFindTool->AddButton(pictures::kCaptionGoImage, cmd::ID_FIND_GO, QStringLiteral("Go   "),
                             QStringLiteral("Click to begin Search   "));

    m_wndFindTool->SetCaption(QStringLiteral("F&ind:     "));
    // The box sends the same ID as the Go button, so pressing Enter and clicking Go reach one
    // handler.
    m_wndFindEdit->SetCommandId(cmd::ID_FIND_GO);
    m_wndFindTool->AutoSize(true);

    // The file-name button sends ID_FILE_CAPTION too; nothing handles it, so it does nothing.
    connect(m_wndFileTool, &CGuiMiniTool::commandTriggered, this, &CaptionBar::commandTriggered);
    connect(m_wndFindTool, &CGuiMiniTool::commandTriggered, this, &CaptionBar::commandTriggered);
    connect(m_wndFindEdit, &CFindEdit::commandTriggered, this, &CaptionBar::commandTriggered);

    // Starts in whatever style is current globally, so a bar built after a theme switch already
    // matches it.
    SetStyle(GuiDrawLayer::m_Style);
}

void CaptionBar::SetFileCaption(const QString& caption, const QString& tooltip) {
    // The button added in the constructor is found by its command ID rather than kept in a member.
    CGuiToolButton* button = m_wndFileTool->GetButton(cmd::ID_FILE_CAPTION);
    button->SetCaption(caption);
    button->SetToolTip(tooltip);
}

QString CaptionBar::FileCaption() const {
    return m_wndFileTool->GetButton(cmd::ID_FILE_CAPTION)->caption();
}

QString CaptionBar::FindText() const {
    return m_wndFindEdit->text();
}

QLineEdit* CaptionBar::findEdit() const {
    return m_wndFindEdit;
}

void CaptionBar::SetStyle(int style) {
    GuiCapOutBar::SetStyle(style);
    m_wndFileTool->SetStyle(style);
    m_wndFindTool->SetStyle(style);
    applyColors(style);
}

// The shadow colour follows `style`, while the highlight does not; the splitter takes both, the
// find caption the highlight, and both tools the shadow.
void CaptionBar::applyColors(int style) {
    const QColor shadow = GuiDrawLayer::GetRGBColorShadow(style);
    const QColor highlight = GuiDrawLayer::GetRGBColorBTNHigh();
    m_wndCaptionSplitter->SetColor(shadow, highlight);
    m_wndFindTool->SetColorCaption(highlight);
    m_wndFileTool->SetColor(shadow);
    m_wndFindTool->SetColor(shadow);
}

}  // namespace quillock
