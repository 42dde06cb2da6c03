// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "store/PasswordNode.h"
#include "store/TotpSettings.h"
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
    TreeNode* ShownNode() const { return m_shownNode; }
    const PasswordNode& Record() const { return m_shownRecord; }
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
    // The rows of the record's fields, Icon last; the keys of the list move among these.
    int FieldRowCount() const { return m_nFieldRowCount; }
    // The Icon row; -1 with no record shown.
    int IconRow() const { return m_nFieldRowCount - 1; }

    // An item with one-time code settings shows a row "One-time code" after the Icon row, with
    // the current code and the seconds it has left; -1 when there is none.
    int OneTimeCodeRow() const { return m_oneTimeCodeRow; }
    // The current code; empty when there is none or its settings cannot be read.
    std::string CurrentOneTimeCode() const;
    // Brings the code row up to the clock's time; the view calls it every second while shown.
    void RefreshOneTimeCode();
    // Where the time comes from; the system clock by default. Tests set a time of their own.
    void SetClock(std::function<std::time_t()> clock);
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
    // The one-time code row's text at the clock's time.
    QString OneTimeCodeText() const;
    // Rows whose value hides behind a mask unless values are shown: an item's secret fields, and
    // the custom field holding its one-time code settings, whose secret is as good as a password.
    bool IsMaskedRow(int row) const;
    QString ValueText(int row) const;
    // The value cells from the working copy, masked or not.
    void ApplyValueMask();
    void Forget();

    void BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) override;
    void BeforeReset() override;
    void AfterRecordChange(const TreeNode* node) override;

    FileSession* m_session = nullptr;
    const RecordTree* m_tree = nullptr;
    AppSettings* m_settings = nullptr;
    TreeNode* m_shownNode = nullptr;
    // Working copy of the shown record, bytes as the file holds them.
    PasswordNode m_shownRecord;
    int m_nRowCount = 0;
    int m_nFieldRowCount = 0;
    // Room for the field rows and the one-time code row.
    std::array<QString, FieldRows::kItemRowCount + 1> m_names;
    std::array<QString, FieldRows::kItemRowCount + 1> m_values;
    int m_oneTimeCodeRow = -1;
    // The custom row named "TOTP" of an item, or -1.
    int m_oneTimeCodeFieldRow = -1;
    // The shown item's one-time code settings, or why they cannot be read.
    std::optional<TotpSettings> m_oneTimeCode;
    QString m_oneTimeCodeProblem;
    std::function<std::time_t()> m_clock;
    // Secret values of an item are shown in clear rather than masked.
    bool m_bShowValues = false;
};

}  // namespace quillock
