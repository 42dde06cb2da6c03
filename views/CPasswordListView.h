#pragma once

#include <QTableView>

namespace quillock {

// The field list pane: the fields of the selected record, edited in place.
class CPasswordListView : public QTableView {
    Q_OBJECT
  public:
    explicit CPasswordListView(QWidget* parent = nullptr);

    // Ends in-place editing, storing what was typed. Every command calls it first.
    void EndInPlaceEdit();
};

}  // namespace quillock
