#include "views/CInPlaceEdit.h"

#include <QFocusEvent>

namespace quillock {

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("inPlaceEdit"));
    // The cell's own lines frame it; a thin border shows where typing goes.
    setFrame(true);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit focusLost(text(), event->reason());
}

}  // namespace quillock
