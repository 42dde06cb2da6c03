// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QModelIndex>

namespace quillock {

class CPasswordListView;

// What screen readers see of the field list: a table of rows with a name cell and a value cell
// (FieldCellAccessible), read from the list's rows as they stand, so the table follows every
// refill. A masked value reads as "hidden", never as its stars.
class FieldListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit FieldListAccessible(CPasswordListView* list);
    ~FieldListAccessible() override;

    // Makes Qt ask this class for every field list; the list does this when it is made.
    static void Install();
    // What the list tells screen readers; nothing while no screen reader listens.
    static void RowsReset(CPasswordListView* list);
    static void CellsChanged(CPasswordListView* list, const QModelIndex& topLeft,
                             const QModelIndex& bottomRight);
    static void CurrentRowChanged(CPasswordListView* list);

    CPasswordListView* List() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int /*column*/) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

  private:
    // The cells handed out so far, by child index; Qt's registry owns them.
    mutable QHash<int, QAccessible::Id> m_cells;
};

}  // namespace quillock
