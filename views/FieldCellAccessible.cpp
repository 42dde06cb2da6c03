// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldCellAccessible.h"

#include <QWidget>
#include <QWindow>

#include "views/CPasswordListView.h"

namespace quillock {

// Row and column are stored unchecked. isValid compares them with the list's current rows on every
// call, and the QPointer turns null once the list is destroyed, which makes every later query read
// as invalid.
FieldCellAccessible::FieldCellAccessible(CPasswordListView* list, int row, int column)
    : m_list(list), m_row(row), m_column(column) {}

bool FieldCellAccessible::isValid() const {
    // A row the list no longer has makes the cell invalid. For example, row 5 after a refill to
    // four rows fails the RowCount test, and any column other than 0 (name) or 1 (value) is never
    // valid.
    return m_list && m_row >= 0 && m_row < m_list->RowCount() && (m_column == 0 || m_column == 1);
}

QWindow* FieldCellAccessible::window() const {
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface* FieldCellAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QAccessibleInterface* FieldCellAccessible::table() const {
    return parent();
}

QString FieldCellAccessible::text(QAccessible::Text type) const {
    if (!isValid())
        return {};
    const FieldListModel* model = m_list->Model();
    switch (type) {
        case QAccessible::Name:
            // The name goes through the model's accessible-text role, so a masked, non-empty value
            // comes back as "hidden" instead of its stars.
            return model->data(model->index(m_row, m_column), Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            // A value is announced with the field it belongs to.
            return m_column == 1 ? m_list->RowName(m_row) : QString();
        default:
            return {};
    }
}

QRect FieldCellAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect cell = m_list->CellRect(m_row, m_column);
    // CellRect is in viewport coordinates, while accessibility rects are global screen
    // coordinates. So only the top-left corner is mapped and the size is kept.
    return QRect(m_list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::State FieldCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Only the value cell of the marked row reports focus, and only while the list widget itself
    // holds the focus. This matches the Focus event FieldListAccessible sends for column 1.
    state.focused = state.selected && m_column == 1 && m_list->hasFocus();
    // A cell scrolled outside the viewport's rectangle is reported invisible.
    state.invisible = !m_list->viewport()->rect().intersects(m_list->CellRect(m_row, m_column));
    return state;
}

void* FieldCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool FieldCellAccessible::isSelected() const {
    // Selection is per row: both cells of the row holding the list's selection mark are selected.
    return isValid() && m_list->SelectionMark() == m_row;
}

QList<QAccessibleInterface*> FieldCellAccessible::rowHeaderCells() const {
    QAccessibleInterface* list = table();
    QAccessibleTableInterface* rows = list ? list->tableInterface() : nullptr;
    if (m_column != 1 || rows == nullptr)
        return {};
    // The name cell is fetched through the table's cellAt, so readers get the same registered
    // interface that child(row * 2) hands out, not a second one.
    QAccessibleInterface* name = rows->cellAt(m_row, 0);
    return name ? QList<QAccessibleInterface*>{name} : QList<QAccessibleInterface*>{};
}

}  // namespace quillock
