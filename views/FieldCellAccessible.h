// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QPointer>

namespace quillock {

class CPasswordListView;

// One cell of the field list for screen readers: column 0 names the field, column 1 holds its
// value (a masked value reads as "hidden"). The cell reads the list whenever it is asked, so it
// never speaks of a record the list has stopped showing; a row the list no longer has makes the
// cell invalid.
class FieldCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    FieldCellAccessible(CPasswordListView* list, int row, int column);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text /*type*/, const QString& /*text*/) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    // The name cell heads the row of a value.
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

  private:
    QPointer<CPasswordListView> m_list;
    int m_row;
    int m_column;
};

}  // namespace quillock
