// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/CInPlaceEdit.h"

#include <QFocusEvent>

#include "widgets/SecretSelectionGuard.h"

namespace quillock {

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("inPlaceEdit"));
    // The cell's own lines frame it; a thin border shows where typing goes.
    setFrame(true);
    // It edits passwords, hint answers and the like in clear text: what the user selects in it
    // must not stay in the primary selection for any program to read.
    SecretSelectionGuard::Protect(this);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit focusLost(text(), event->reason());
}

}  // namespace quillock
