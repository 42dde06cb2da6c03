// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace quillock {

// The editor the field list opens over a value cell. It hands its text over whenever it loses
// the focus, so a value is stored as soon as the user leaves it; the list decides what to keep.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CInPlaceEdit(QWidget* parent = nullptr);

  signals:
    void focusLost(const QString& text, Qt::FocusReason reason);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace quillock
