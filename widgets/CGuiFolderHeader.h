// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

namespace quillock {

// The caption button of one folder in a CGuiFolder; clicking it opens that folder.
class CGuiFolderHeader : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CGuiFolderHeader(const QString& caption, QWidget* parent = nullptr);

    // The header of the open folder is drawn a little stronger.
    void SetOpen(bool open);
    bool isOpen() const { return m_open; }

    void SetStyle(int style);
    int style() const { return m_style; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_open = false;
    int m_style;
};

}  // namespace quillock
