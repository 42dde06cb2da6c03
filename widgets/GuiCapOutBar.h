// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace quillock {

class CGuiMiniSplitter;

// The band under the toolbar that carries a mini splitter: 32 pixels high, drawn flat under
// Office XP and with a soft gradient under Office 2003.
class GuiCapOutBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDefaultHeight = 32;

    explicit GuiCapOutBar(QWidget* parent = nullptr, int height = kDefaultHeight);

    bool SetSplitter(CGuiMiniSplitter* splitter);
    CGuiMiniSplitter* splitter() const { return m_splitter; }

    // Bars that carry more than the splitter restyle their contents too.
    virtual void SetStyle(int style);
    int style() const { return m_style; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyColors();

    CGuiMiniSplitter* m_splitter = nullptr;
    int m_style;
};

}  // namespace quillock
