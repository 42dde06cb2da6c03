// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace quillock {

// The find box of the caption bar. Enter sends its command (the main frame sets ID_FIND_GO)
// instead of reaching the line edit, so it starts a search just as the Go button does.
class CFindEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CFindEdit(QWidget* parent = nullptr);

    // -1 until set: Enter then behaves as in any line edit.
    void SetCommandId(int command) { m_command = command; }
    int commandId() const { return m_command; }

  signals:
    void commandTriggered(int id);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_command = -1;
};

}  // namespace quillock
