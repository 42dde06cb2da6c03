// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

namespace quillock {

// "About Quillock": the program's picture, its version, the Qt it runs on and its licence. A
// click anywhere on it, Esc or Enter closes it.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The program's version as the build set it, e.g. "4.6.0".
    static QString ProgramVersion();
    // The lines under the picture: version, Qt version and licence.
    QString InfoText() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* m_info = nullptr;
};

}  // namespace quillock
