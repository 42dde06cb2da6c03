#include "views/CPasswordTreeView.h"

namespace quillock {

CPasswordTreeView::CPasswordTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setObjectName("treeView");
}

}  // namespace quillock
