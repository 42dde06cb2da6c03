#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <string>

#include "store/PasswordNode.h"
#include "store/TreeListener.h"
#include "views/FieldRows.h"

namespace quillock {

class AppSettings;
class FileSession;
class RecordTree;
class TreeNode;

// The rows of the field list: the fields of one record of the tree as name and value cells
// (columns 0 and 1), laid out by FieldRows. It keeps a working copy of the record, masks the
// secret values unless they are shown, and writes changes back through the tree at once. It
// follows the tree: when the shown record changes it reloads, when it goes away it forgets it.
class FieldListModel : public QAbstractTableModel, private TreeListener {
    Q_OBJECT
  public:
    explicit FieldListModel(QObject* parent = nullptr);
    ~FieldListModel() override;

    // The open file whose records are shown and changed (through edits). Must outlive the
    // model, or be unset first.
    void SetTree(FileSession* session);
    FileSession* Session() const { return m_session; }
    // Where the show-values switch is read from and written to at every change.
    void SetSettings(AppSettings* settings);

    // Shows `node` (null or the tree's top: no rows).
    void Show(TreeNode* node);
    TreeNode* ShownNode() const { return m_pShownNode; }
    const PasswordNode& Record() const { return m_shownNode; }
    // Writes the working copy back into the shown record (a record that would not change is
    // left alone, so listeners hear of real changes only).
    void CommitRows(const std::string& editName = "Edit");
    // Puts `bytes` into the field of `row` and commits it; false for a row without a text.
    bool StoreField(int row, const std::string& bytes);
    // The record's picture, changed in the record at once.
    void SetIcon(int icon);

    bool ShowValues() const { return m_bShowValues; }
    void ToggleValues();

    int RowCount() const { return m_nRowCount; }
    QString RowName(int row) const;
    QString RowText(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    // The shown record is about to be dropped without storing anything (it is being removed,
    // or another record comes): an editor open on it must close without writing.
    void shownRecordLeaving();

  private:
    // Takes the record and the custom field names again from the tree.
    void Reload();
    // The value cells from the working copy, masked or not.
    void ApplyValueMask();
    void Forget();

    void BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void BeforeReset() override;
    void AfterRecordChange(const TreeNode* node) override;

    FileSession* m_session = nullptr;
    const RecordTree* m_tree = nullptr;
    AppSettings* m_settings = nullptr;
    TreeNode* m_pShownNode = nullptr;
    // Working copy of the shown record, bytes as the file holds them.
    PasswordNode m_shownNode;
    int m_nRowCount = 0;
    std::array<QString, FieldRows::kItemRowCount> m_names;
    std::array<QString, FieldRows::kItemRowCount> m_values;
    // Secret values of an item are shown in clear rather than masked.
    bool m_bShowValues = false;
};

}  // namespace quillock
