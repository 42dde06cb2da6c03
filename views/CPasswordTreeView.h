#pragma once

#include <QTreeView>

namespace quillock {

// The category tree pane: the open file's records as a tree.
class CPasswordTreeView : public QTreeView {
    Q_OBJECT
  public:
    explicit CPasswordTreeView(QWidget* parent = nullptr);
};

}  // namespace quillock
