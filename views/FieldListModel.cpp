// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldListModel.h"

#include <stdexcept>
#include <utility>

#include "document/AppSettings.h"
#include "document/FileText.h"
#include "store/FileSession.h"
#include "store/RecordTree.h"
#include "store/TotpField.h"
#include "store/TreeNode.h"

namespace quillock {

// The clock defaults to the system's current time; SetClock can replace it.
FieldListModel::FieldListModel(QObject* parent)
    : QAbstractTableModel(parent), m_clock([] { return std::time(nullptr); }) {}

FieldListModel::~FieldListModel() {
    if (m_tree)
        m_tree->RemoveListener(this);
}

void FieldListModel::SetTree(FileSession* session) {
    const RecordTree* tree = session != nullptr ? &session->Tree() : nullptr;
    // Setting the same session again does nothing. Otherwise the old tree loses this listener, the
    // rows are emptied (shownRecordLeaving fires first), and only then is the new tree, if any,
    // listened to.
    if (session == m_session)
        return;
    m_session = session;
    if (m_tree)
        m_tree->RemoveListener(this);
    Forget();
    m_tree = tree;
    if (m_tree)
        m_tree->AddListener(this);
}

void FieldListModel::SetSettings(AppSettings* settings) {
    m_settings = settings;
    if (m_settings) {
        // Any non-zero setting means values are shown.
        m_bShowValues = m_settings->GetShowPasswords() != 0;
        ApplyValueMask();
    }
}

void FieldListModel::Show(TreeNode* node) {
    // The top node is never shown; it is treated as no record.
    if (node != nullptr && node->isTop())
        node = nullptr;
    if (node == nullptr) {
        Forget();
        return;
    }
    m_shownNode = node;
    Reload();
}

void FieldListModel::Reload() {
    if (m_shownNode == nullptr)
        return;
    beginResetModel();
    // A copy is kept, so edits land in m_shownRecord until CommitRows applies them to the tree.
    m_shownRecord = m_shownNode->record();
    const std::array<QString, 4> customLabels = FieldRows::CustomLabels(*m_shownNode);
    m_nFieldRowCount = FieldRows::RowCount(m_shownRecord.kind);
    m_nRowCount = m_nFieldRowCount;
    m_oneTimeCodeFieldRow = -1;
    for (int row = 0; row < m_nFieldRowCount; ++row) {
        m_names[static_cast<std::size_t>(row)] =
            FieldRows::NameAt(m_shownRecord.kind, row, customLabels);
        const RowField field = FieldRows::FieldAt(m_shownRecord.kind, row);
        // An item's custom field holds the one-time code secret when its parent category (not the
        // top) names that slot. For example, NamedIndex 2 marks the row showing Custom3.
        if (m_shownRecord.kind == NodeKind::Item && field >= RowField::Custom1 &&
            field <= RowField::Custom4 && m_shownNode->parent() != nullptr &&
            !m_shownNode->parent()->isTop() &&
            TotpField::NamedIndex(m_shownNode->parent()->record()) ==
                static_cast<std::size_t>(static_cast<int>(field) -
                                         static_cast<int>(RowField::Custom1)))
            m_oneTimeCodeFieldRow = row;
    }
    for (int row = 0; row < m_nFieldRowCount; ++row)
        m_values[static_cast<std::size_t>(row)] = ValueText(row);

    m_oneTimeCode.reset();
    m_oneTimeCodeProblem.clear();
    m_oneTimeCodeRow = -1;
    // A found address always adds a row after the field rows, even when it cannot be parsed. The
    // parse message is then kept and shown as "cannot be read: ...". For example, six field rows
    // put the code on row 6 and make m_nRowCount 7.
    if (const std::optional<SecretString> address = TotpField::Find(*m_shownNode)) {
        try {
            m_oneTimeCode.emplace(
                TotpSettings::FromUri(FromFileText(address->str()).toStdString()));
        } catch (const std::invalid_argument& e) {
            m_oneTimeCodeProblem = QString::fromUtf8(e.what());
        }
        m_oneTimeCodeRow = m_nRowCount++;
        m_names[static_cast<std::size_t>(m_oneTimeCodeRow)] = QStringLiteral("One-time code");
        m_values[static_cast<std::size_t>(m_oneTimeCodeRow)] = OneTimeCodeText();
    }
    endResetModel();
}

bool FieldListModel::IsMaskedRow(int row) const {
    // The row holding the code's secret is masked as well as the kinds' own secret rows.
    return FieldRows::IsSecret(m_shownRecord.kind, row) || (row >= 0 && row == m_oneTimeCodeFieldRow);
}

QString FieldListModel::ValueText(int row) const {
    // With values hidden, the secret row's mask is built from its full display text.
    if (row == m_oneTimeCodeFieldRow && !m_bShowValues)
        return FieldRows::MaskText(FieldRows::DisplayText(m_shownRecord, row, true));
    return FieldRows::DisplayText(m_shownRecord, row, m_bShowValues);
}

void FieldListModel::ApplyValueMask() {
    for (int row = 0; row < m_nFieldRowCount; ++row)
        m_values[static_cast<std::size_t>(row)] = ValueText(row);
    // Only the value column changes; the names stay as they are.
    if (m_nRowCount > 0)
        emit dataChanged(index(0, 1), index(m_nRowCount - 1, 1));
}

void FieldListModel::Forget() {
    // The signal goes out before the reset, while the old rows still exist. Names and values
    // beyond the new count of zero stay in the arrays but cannot be read.
    emit shownRecordLeaving();
    beginResetModel();
    m_shownNode = nullptr;
    m_shownRecord = PasswordNode{};
    m_nRowCount = 0;
    m_nFieldRowCount = 0;
    m_oneTimeCodeRow = -1;
    m_oneTimeCodeFieldRow = -1;
    m_oneTimeCode.reset();
    m_oneTimeCodeProblem.clear();
    endResetModel();
}

void FieldListModel::ToggleValues() {
    m_bShowValues = !m_bShowValues;
    // The choice is stored, so SetSettings restores it next time.
    if (m_settings)
        m_settings->SetShowPasswords(m_bShowValues ? 1 : 0);
    ApplyValueMask();
}

void FieldListModel::SetClock(std::function<std::time_t()> clock) {
    m_clock = std::move(clock);
    // The code row is recomputed at once with the new clock.
    RefreshOneTimeCode();
}

QString FieldListModel::OneTimeCodeText() const {
    if (!m_oneTimeCode)
        return QStringLiteral("cannot be read: %1").arg(m_oneTimeCodeProblem);
    const std::time_t now = m_clock();
    try {
        const QString code = QString::fromStdString(m_oneTimeCode->CodeAt(now));
        // For example, code 123456 with 17 seconds to go reads "123456   (17 s left)".
        return QStringLiteral("%1   (%2 s left)").arg(code).arg(m_oneTimeCode->SecondsLeftAt(now));
    } catch (const std::runtime_error& e) {
        return QStringLiteral("cannot be computed: %1").arg(QString::fromUtf8(e.what()));
    }
}

// Gives an empty string when there is no parsed code or computing it throws.
std::string FieldListModel::CurrentOneTimeCode() const {
    if (!m_oneTimeCode)
        return {};
    try {
        return m_oneTimeCode->CodeAt(m_clock());
    } catch (const std::runtime_error&) {
        return {};
    }
}

// The code row is updated only when its text differs, so a tick from 17 to 16 seconds left emits
// one dataChanged and an unchanged text emits none.
void FieldListModel::RefreshOneTimeCode() {
    if (m_oneTimeCodeRow < 0)
        return;
    QString& value = m_values[static_cast<std::size_t>(m_oneTimeCodeRow)];
    const QString text = OneTimeCodeText();
    if (text == value)
        return;
    value = text;
    emit dataChanged(index(m_oneTimeCodeRow, 1), index(m_oneTimeCodeRow, 1));
}

QString FieldListModel::RowName(int row) const {
    // Rows outside 0..m_nRowCount-1 give an empty string, even though the array may still hold an
    // older record's text there.
    return row >= 0 && row < m_nRowCount ? m_names[static_cast<std::size_t>(row)] : QString();
}

QString FieldListModel::RowText(int row) const {
    return row >= 0 && row < m_nRowCount ? m_values[static_cast<std::size_t>(row)] : QString();
}

int FieldListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : m_nRowCount;
}

int FieldListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FieldListModel::data(const QModelIndex& index, int role) const {
    // Only display and accessible-text roles answer; every other role gives an empty variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (index.column() == 0)
        return RowName(index.row());
    const QString text = RowText(index.row());
    // A screen reader says that a masked value is hidden rather than spelling out the stars.
    if (role == Qt::AccessibleTextRole && !m_bShowValues && !text.isEmpty() &&
        IsMaskedRow(index.row()))
        return QStringLiteral("hidden");
    return text;
}

// The live record is the base, and only the fields this pane edits are taken from m_shownRecord.
// Items take all of them; other kinds take only the title, custom fields and icon. When nothing
// differs, Reload re-reads the live record.
void FieldListModel::CommitRows(const std::string& editName) {
    if (m_shownNode == nullptr || m_tree == nullptr)
        return;
    const PasswordNode& current = m_shownNode->record();
    PasswordNode updated = current;
    updated.title = m_shownRecord.title;
    if (current.kind == NodeKind::Item) {
        updated.userName = m_shownRecord.userName;
        updated.password = m_shownRecord.password;
        updated.hintQuestion = m_shownRecord.hintQuestion;
        updated.hintAnswer = m_shownRecord.hintAnswer;
        updated.type = m_shownRecord.type;
    }
    updated.customFields = m_shownRecord.customFields;
    updated.icon = m_shownRecord.icon;
    // Listeners hear of a record only when it really changes; the notes are the notes pane's.
    if (updated != current)
        m_session->Apply(Edit::SetRecord(m_shownNode, std::move(updated)).Named(editName));
    else
        Reload();
}

bool FieldListModel::StoreField(int row, const std::string& bytes) {
    std::string* field =
        FieldRows::FieldText(m_shownRecord, FieldRows::FieldAt(m_shownRecord.kind, row));
    if (field == nullptr || m_shownNode == nullptr)
        return false;
    *field = bytes;
    CommitRows("Edit " + RowName(row).toStdString());
    return true;
}

void FieldListModel::SetIcon(int icon) {
    if (m_shownNode == nullptr || m_tree == nullptr)
        return;
    // The pane's copy gets the icon too, so a later CommitRows keeps it. The tree edit starts from
    // the live record, so other pending row edits are not applied with it.
    m_shownRecord.icon = icon;
    PasswordNode updated = m_shownNode->record();
    updated.icon = icon;
    m_session->Apply(Edit::SetRecord(m_shownNode, std::move(updated)).Named("Change Icon"));
}

// Rows first..last are inclusive. The shown record is forgotten when it is one of the removed
// children or lies inside one.
void FieldListModel::BeforeRemove(const TreeNode* parent, std::size_t first, std::size_t last) {
    if (m_shownNode == nullptr || parent == nullptr)
        return;
    for (std::size_t row = first; row <= last; ++row) {
        const TreeNode* doomed = parent->child(row);
        // The record is about to be freed: whatever was typed for it goes with it.
        if (doomed != nullptr && m_shownNode->isWithin(doomed)) {
            Forget();
            return;
        }
    }
}

void FieldListModel::BeforeReset() {
    // Every record is about to go, so the shown one is dropped before it is freed.
    Forget();
}

// Reloading on a parent change also picks up new custom labels and a changed code slot; changes to
// any other node are ignored.
void FieldListModel::AfterRecordChange(const TreeNode* node) {
    // The shown record changed, or the category that names its custom fields did.
    if (m_shownNode != nullptr && (node == m_shownNode || node == m_shownNode->parent()))
        Reload();
}

}  // namespace quillock
