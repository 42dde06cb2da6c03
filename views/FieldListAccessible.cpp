// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldListAccessible.h"

#include "views/CPasswordListView.h"
#include "views/FieldCellAccessible.h"

namespace quillock {

namespace {

// Each row has two children, numbered row * 2 + column. For example, row 3's value cell is child
// 7.
constexpr int kColumns = 2;

// Qt calls this factory for objects that need an accessible interface. It answers only for widgets
// whose class name is exactly CPasswordListView's and returns null for anything else, including
// subclasses with their own class name.
QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType() ||
        className != QLatin1StringView(CPasswordListView::staticMetaObject.className()))
        return nullptr;
    return new FieldListAccessible(static_cast<CPasswordListView*>(object));
}

}  // namespace

FieldListAccessible::FieldListAccessible(CPasswordListView* list)
    : QAccessibleWidget(list, QAccessible::Table) {}

// The cells belong to Qt's registry, so they are deleted by id. Deleting them here keeps any of
// them from outliving the table.
FieldListAccessible::~FieldListAccessible() {
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

void FieldListAccessible::Install() {
    // The function-local static runs the lambda once, so the factory is installed on the first
    // call only, however many lists are made.
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        return true;
    }();
    (void)installed;
}

void FieldListAccessible::RowsReset(CPasswordListView* list) {
    if (!QAccessible::isActive())
        return;
    // The reset event reaches this table's modelChange, which drops every cached cell so new rows
    // get new cells.
    QAccessibleTableModelChangeEvent event(list, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void FieldListAccessible::CellsChanged(CPasswordListView* list, const QModelIndex& topLeft,
                                       const QModelIndex& bottomRight) {
    if (!QAccessible::isActive())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            QAccessibleEvent event(list, QAccessible::NameChanged);
            // Each cell gets its own event. A range from (1,0) to (2,1) sends four events, for
            // children 2, 3, 4 and 5.
            event.setChild(row * kColumns + column);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void FieldListAccessible::CurrentRowChanged(CPasswordListView* list) {
    const int row = list->SelectionMark();
    // Nothing is announced when no row is marked (-1) or while the list widget itself lacks the
    // focus.
    if (!QAccessible::isActive() || row < 0 || !list->hasFocus())
        return;
    // The value cell of the current row has the focus; its row header names the field.
    QAccessibleEvent event(list, QAccessible::Focus);
    event.setChild(row * kColumns + 1);
    QAccessible::updateAccessibility(&event);
}

CPasswordListView* FieldListAccessible::List() const {
    return static_cast<CPasswordListView*>(widget());
}

void* FieldListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int FieldListAccessible::rowCount() const {
    return List()->RowCount();
}

int FieldListAccessible::columnCount() const {
    return kColumns;
}

int FieldListAccessible::childCount() const {
    return rowCount() * kColumns;
}

QAccessibleInterface* FieldListAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return nullptr;
    const int index = row * kColumns + column;
    // A cached id the registry no longer knows gives null here. A fresh cell is then registered
    // and replaces that id in the hash.
    if (const auto it = m_cells.constFind(index); it != m_cells.cend()) {
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*it))
            return cell;
    }
    auto* cell = new FieldCellAccessible(List(), row, column);
    // After registration the same index yields the same interface until modelChange or the
    // destructor deletes it.
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* FieldListAccessible::child(int index) const {
    return index < 0 ? nullptr : cellAt(index / kColumns, index % kColumns);
}

int FieldListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Only cells whose parent() is this very table count. An invalid cell (for example one whose
    // row is gone) gets -1 instead of an index.
    if (child == nullptr || child->parent() != this || child->role() != QAccessible::Cell)
        return -1;
    // tableCellInterface is not const, which is why the const_cast is needed.
    const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (cell == nullptr || !child->isValid())
        return -1;
    return cell->rowIndex() * kColumns + cell->columnIndex();
}

QAccessibleInterface* FieldListAccessible::childAt(int x, int y) const {
    const CPasswordListView* list = List();
    // x and y are global screen coordinates. Mapping them into the viewport puts them in
    // CellRect's coordinates, and the first cell whose rectangle holds the point wins.
    const QPoint pos = list->viewport()->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < list->RowCount(); ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (list->CellRect(row, column).contains(pos))
                return cellAt(row, column);
        }
    }
    return nullptr;
}

QAccessibleInterface* FieldListAccessible::focusChild() const {
    const CPasswordListView* list = List();
    // When the list lacks the focus or no row is marked, the widget base class answers.
    if (!list->hasFocus() || list->SelectionMark() < 0)
        return QAccessibleWidget::focusChild();
    return cellAt(list->SelectionMark(), 1);
}

QString FieldListAccessible::columnDescription(int column) const {
    return column == 0   ? QStringLiteral("Field")
           : column == 1 ? QStringLiteral("Value")
                         : QString();
}

QString FieldListAccessible::rowDescription(int row) const {
    return List()->RowName(row);
}

int FieldListAccessible::selectedRowCount() const {
    // The list keeps a single selection mark, so at most one row is ever selected.
    return List()->SelectionMark() >= 0 ? 1 : 0;
}

QList<int> FieldListAccessible::selectedRows() const {
    const int row = List()->SelectionMark();
    return row >= 0 ? QList<int>{row} : QList<int>{};
}

int FieldListAccessible::selectedCellCount() const {
    // A selected row selects both of its cells, so the count is 2 or 0.
    return selectedRowCount() * kColumns;
}

QList<QAccessibleInterface*> FieldListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < kColumns; ++column)
            cells << cellAt(row, column);
    }
    return cells;
}

bool FieldListAccessible::isRowSelected(int row) const {
    return row >= 0 && row == List()->SelectionMark();
}

bool FieldListAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    // Selecting a row moves the list's own selection mark. Rows outside 0..rowCount-1 are refused.
    List()->SetSelectionMark(row);
    return true;
}

bool FieldListAccessible::unselectRow(int row) {
    if (!isRowSelected(row))
        return false;
    // -1 means no row is marked, which is what the other methods test with < 0.
    List()->SetSelectionMark(-1);
    return true;
}

void FieldListAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // The rows came anew: the cells handed out so far go, and readers ask again.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::ModelReset)
        return;
    // Each id is deleted through the registry, and clearing the hash makes cellAt build cells for
    // the new rows. Other change types keep the cache, since cells read the list each time they
    // are asked.
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

}  // namespace quillock
