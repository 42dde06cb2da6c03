#include "views/CPasswordListView.h"

#include <QHeaderView>

namespace quillock {

CPasswordListView::CPasswordListView(QWidget* parent) : QTableView(parent) {
    setObjectName("listView");
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void CPasswordListView::EndInPlaceEdit() {
    // Hand a half-typed value to the model before the command runs.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex()))
            commitData(editor);
        closePersistentEditor(currentIndex());
    }
}

}  // namespace quillock
