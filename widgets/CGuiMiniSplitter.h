// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace quillock {

class CGuiMiniTool;

// Lays two mini tools side by side: the left one takes the spare width, the right one keeps to
// the right edge. A thin line in the second colour parts them.
class CGuiMiniSplitter : public QWidget {
    Q_OBJECT
  public:
    explicit CGuiMiniSplitter(QWidget* parent = nullptr);

    bool AddMiniToolLeft(CGuiMiniTool* tool);
    bool AddMiniToolRight(CGuiMiniTool* tool);
    CGuiMiniTool* leftTool() const { return m_left; }
    CGuiMiniTool* rightTool() const { return m_right; }

    // Background, and the colour of the parting line.
    void SetColor(const QColor& background, const QColor& line);
    QColor color() const { return m_background; }
    QColor lineColor() const { return m_line; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QHBoxLayout* m_layout;
    CGuiMiniTool* m_left = nullptr;
    CGuiMiniTool* m_right = nullptr;
    QColor m_background;
    QColor m_line;
};

}  // namespace quillock
