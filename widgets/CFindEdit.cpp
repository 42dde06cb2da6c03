// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CFindEdit.h"

#include <QKeyEvent>

namespace quillock {

CFindEdit::CFindEdit(QWidget* parent) : QLineEdit(parent) {}

void CFindEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without a command id, Enter goes to QLineEdit as usual.
    if (enter && m_command != -1) {
        // The key is accepted so that it does not also reach the parent widget.
        event->accept();
        emit commandTriggered(m_command);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace quillock
