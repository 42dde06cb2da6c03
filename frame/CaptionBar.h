// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "widgets/GuiCapOutBar.h"

class QLineEdit;

namespace quillock {

class CFindEdit;
class CGuiMiniSplitter;
class CGuiMiniTool;

// The caption bar under the toolbar: on the left a button carrying the open file's name, on the
// right "Find:", the find box and its Go button. Enter in the find box and the Go button both
// send ID_FIND_GO.
class CaptionBar : public GuiCapOutBar {
    Q_OBJECT
  public:
    explicit CaptionBar(QWidget* parent = nullptr);

    void SetFileCaption(const QString& caption, const QString& tooltip);
    QString FileCaption() const;
    QString FindText() const;
    QLineEdit* findEdit() const;

    // Restyles the bar, both tools and the splitter and gives them the colours of `style`.
    void SetStyle(int style) override;

    CGuiMiniTool* fileTool() const { return m_wndFileTool; }
    CGuiMiniTool* findTool() const { return m_wndFindTool; }
    CGuiMiniSplitter* captionSplitter() const { return m_wndCaptionSplitter; }

  signals:
    void commandTriggered(int id);

  private:
    void applyColors(int style);

    CGuiMiniTool* m_wndFileTool;
    CGuiMiniTool* m_wndFindTool;
    CGuiMiniSplitter* m_wndCaptionSplitter;
    CFindEdit* m_wndFindEdit;
};

}  // namespace quillock
