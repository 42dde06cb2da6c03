// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CMergeDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/FileText.h"
#include "store/Merge.h"
#include "store/TitlePath.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {
namespace {

// Turns a Merge's list of changes into a preview. It shows a summary of counts per kind and a
// three-column tree with one row per change and one child row per differing field. One checkbox
// unmasks protected fields and another asks to delete the records the other file lacks. The dialog
// keeps a reference to the Merge, so the Merge must outlive it. Fill rebuilds the tree from that
// Merge at construction and on every toggle of the show box, using the helpers below to turn nodes
// into slash paths and fields or change kinds into captions and values. kMask is the fixed text
// shown in place of a protected value.
constexpr const char* kMask = "********";

// Joins the node's steps from the root with slashes. For example, steps (Bank, 0) and (Card, 2)
// give "/Bank/Card[2]"; an index of 0 is left off, and no steps at all give "/".
QString PathText(const TreeNode& node) {
    QStringList parts;
    for (const TitlePath::Step& step : TitlePath::Of(node)) {
        QString part = FromFileText(step.title);
        if (step.index != 0)
            part += QStringLiteral("[%1]").arg(step.index);
        parts << part;
    }
    return QStringLiteral("/") + parts.join(QLatin1Char('/'));
}

// Caption for the first column of a field row. A value not matched by the switch falls through to
// an empty string.
QString FieldLabel(RecordField field) {
    switch (field) {
        case RecordField::Title: return QStringLiteral("Title");
        case RecordField::UserName: return QStringLiteral("User Name");
        case RecordField::Password: return QStringLiteral("Password");
        case RecordField::HintQuestion: return QStringLiteral("Hint Question");
        case RecordField::HintAnswer: return QStringLiteral("Hint Answer");
        case RecordField::Type: return QStringLiteral("Type");
        case RecordField::Notes: return QStringLiteral("Notes");
        case RecordField::Custom1: return QStringLiteral("Custom Field 1");
        case RecordField::Custom2: return QStringLiteral("Custom Field 2");
        case RecordField::Custom3: return QStringLiteral("Custom Field 3");
        case RecordField::Custom4: return QStringLiteral("Custom Field 4");
        case RecordField::Icon: return QStringLiteral("Icon");
        case RecordField::Kind: return QStringLiteral("Kind");
    }
    return {};
}

// Reads the field from the record as display text. Custom1 to Custom4 map to customFields[0] to
// [3], and Icon and Kind show as their numbers.
QString FieldValue(const PasswordNode& record, RecordField field) {
    switch (field) {
        case RecordField::Title: return FromFileText(record.title);
        case RecordField::UserName: return FromFileText(record.userName);
        case RecordField::Password: return FromFileText(record.password);
        case RecordField::HintQuestion: return FromFileText(record.hintQuestion);
        case RecordField::HintAnswer: return FromFileText(record.hintAnswer);
        case RecordField::Type: return FromFileText(record.type);
        case RecordField::Notes: return FromFileText(record.notes);
        case RecordField::Custom1: return FromFileText(record.customFields[0]);
        case RecordField::Custom2: return FromFileText(record.customFields[1]);
        case RecordField::Custom3: return FromFileText(record.customFields[2]);
        case RecordField::Custom4: return FromFileText(record.customFields[3]);
        case RecordField::Icon: return QString::number(record.icon);
        case RecordField::Kind: return QString::number(static_cast<int>(record.kind));
    }
    return {};
}

// Lead text of each change row. It is prefixed to the record's path in the first column.
QString KindText(MergeChange::Kind kind) {
    switch (kind) {
        case MergeChange::Kind::Added: return QStringLiteral("Added");
        case MergeChange::Kind::Changed: return QStringLiteral("Changed");
        case MergeChange::Kind::Moved: return QStringLiteral("Moved");
        case MergeChange::Kind::DeletedInOther: return QStringLiteral("Not in the other file");
        case MergeChange::Kind::Conflict: return QStringLiteral("Changed in both: both kept");
    }
    return {};
}

}  // namespace

CMergeDlg::CMergeDlg(const Merge& merge, QWidget* parent) : QDialog(parent), m_merge(merge) {
    setWindowTitle(QStringLiteral("Merge From File"));
    setObjectName(QStringLiteral("mergeFromFile"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    m_changes = new QTreeWidget(this);
    m_changes->setObjectName(QStringLiteral("changes"));
    m_changes->setColumnCount(3);
    m_changes->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("In this file"),
                                QStringLiteral("In the other file")});
    m_changes->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_changes->setUniformRowHeights(true);

    m_showValues = new QCheckBox(QStringLiteral("Show passwords"), this);
    m_showValues->setObjectName(QStringLiteral("showValues"));
    // Toggling rebuilds every row, since masking is decided per field only while filling.
    connect(m_showValues, &QCheckBox::toggled, this, [this] { Fill(); });

    // Counted once and used for the checkbox caption, its visibility and the summary's last
    // number. With none missing the box stays hidden and unchecked, so DeleteMissing returns false
    // unless it is set in code.
    const std::size_t missing = merge.Count(MergeChange::Kind::DeletedInOther);
    m_deleteMissing = new QCheckBox(
        QStringLiteral("Delete the %1 record(s) the other file no longer has").arg(missing), this);
    m_deleteMissing->setObjectName(QStringLiteral("deleteMissing"));
    m_deleteMissing->setVisible(missing > 0);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, QStringLiteral("Merge"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    // Stretch factor 1 gives all extra height to the change list.
    layout->addWidget(m_changes, 1);
    layout->addWidget(m_showValues);
    layout->addWidget(m_deleteMissing);
    layout->addWidget(buttons);
    resize(680, 440);

    using K = MergeChange::Kind;
    // The arguments fill %1 to %6 in order: the other file's name, then the counts of Added,
    // Changed, Moved and Conflict, then the missing count.
    m_summary->setText(
        QStringLiteral("Merging \"%1\" into the open file: %2 added, %3 changed, %4 moved, %5 "
                       "changed in both files (both versions are kept), %6 not in the other "
                       "file.")
            .arg(FromFileText(merge.OtherName()))
            .arg(merge.Count(K::Added))
            .arg(merge.Count(K::Changed))
            .arg(merge.Count(K::Moved))
            .arg(merge.Count(K::Conflict))
            .arg(missing));
    // Runs only after m_showValues exists, because Fill reads that box.
    Fill();
    ApplyDialogTheme(this);
}

bool CMergeDlg::DeleteMissing() const {
    return m_deleteMissing->isChecked();
}

QString CMergeDlg::Summary() const {
    return m_summary->text();
}

void CMergeDlg::SetValuesShown(bool shown) {
    m_showValues->setChecked(shown);
}

void CMergeDlg::Fill() {
    // Read once, so every row of this pass is masked alike.
    const bool shown = m_showValues->isChecked();
    // Clearing first means repeated fills never duplicate rows.
    m_changes->clear();
    for (const MergeChange& change : m_merge.Changes()) {
        // The row's path comes from the local node, falling back to the other file's node when
        // there is no local one.
        const TreeNode& node = change.local != nullptr ? *change.local : *change.other;
        auto* row = new QTreeWidgetItem(m_changes);
        row->setText(0, KindText(change.kind) + QStringLiteral(": ") + PathText(node));
        // For a move, the third column names the destination: the parent of the other file's node.
        if (change.kind == MergeChange::Kind::Moved)
            row->setText(2, QStringLiteral("to ") + PathText(*change.other->parent()));
        for (RecordField field : change.fields) {
            auto* detail = new QTreeWidgetItem(row);
            detail->setText(0, FieldLabel(field));
            // Only fields that IsProtectedField reports are masked, and only while the show box is
            // unticked. Both columns then get the same eight stars, whatever the length of the
            // values.
            const bool masked = IsProtectedField(field) && !shown;
            detail->setText(1, masked ? QString::fromLatin1(kMask)
                                      : FieldValue(change.local->record(), field));
            detail->setText(2, masked ? QString::fromLatin1(kMask)
                                      : FieldValue(change.other->record(), field));
        }
    }
    // Expanded so each change's field rows show without clicking.
    m_changes->expandAll();
}

}  // namespace quillock
