// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFrame>

namespace quillock {

// A small framed field filled with one colour. While it is clickable, a left click on it or
// Space while it has the focus sends clicked(), so a dialog can open a colour chooser; it takes
// the focus with Tab like a button and shows it with a focus frame.
class CColorSwatch : public QFrame {
    Q_OBJECT
  public:
    explicit CColorSwatch(QWidget* parent = nullptr);

    QColor Colour() const { return m_colour; }
    // Shows `colour` from now on.
    void SetColour(const QColor& colour);
    bool IsClickable() const { return m_clickable; }
    void SetClickable(bool clickable);

    QSize sizeHint() const override;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QColor m_colour = Qt::black;
    bool m_clickable = true;
    bool m_pressed = false;
};

}  // namespace quillock
