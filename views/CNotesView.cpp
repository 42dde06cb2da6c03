#include "views/CNotesView.h"

namespace quillock {

CNotesView::CNotesView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("notesView");
}

}  // namespace quillock
