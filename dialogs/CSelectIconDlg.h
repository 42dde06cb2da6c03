// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QListWidget;

namespace quillock {

// Picks a record's picture out of the 82 record icons, shown large. The caller sets m_nIcon
// before opening the dialog and reads it after OK; Cancel leaves it as it was.
class CSelectIconDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSelectIconDlg(QWidget* parent = nullptr);

    // The chosen icon index.
    int m_nIcon = 0;

    QListWidget* IconList() const { return m_iconList; }

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QListWidget* m_iconList = nullptr;
};

}  // namespace quillock
