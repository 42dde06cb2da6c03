// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CImportPreviewDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/FileText.h"
#include "store/FormatImport.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {
namespace {

// Fills a preview of an import before anything is written: a list of item rows, a summary line,
// and a list of what the import will lose. The constructor walks the imported tree once through
// Walk. Walk counts categories and items into a Tally and adds rows to the tree widget, capped at
// kMaxRows. The constructor then builds the summary from the detected format, the counts and the
// target name. It gathers notImported and skippedRecords into a read-only text area, which stays
// hidden when there is nothing to list. Summary and Losses return the shown texts.
struct Tally {
    int categories = 0;
    int items = 0;
};

// Counts the records below `parent` and lists the items among the first kMaxRows, each with the
// path of the categories it lies in.
void Walk(const TreeNode* parent, const QString& path, Tally& tally, QTreeWidget* rows) {
    // Depth first: each child's subtree is finished before its next sibling, so the rows come in
    // tree order.
    for (const TreeNode* node = parent->firstChild(); node != nullptr; node = node->nextSibling()) {
        const PasswordNode& record = node->record();
        const QString title = FromFileText(record.title);
        if (record.kind == NodeKind::Item) {
            ++tally.items;
            // Items beyond kMaxRows are still counted, so the summary's totals cover the whole
            // import.
            if (rows->topLevelItemCount() < CImportPreviewDlg::kMaxRows) {
                // The user name and titles only: a preview never shows a password.
                new QTreeWidgetItem(rows, {title, FromFileText(record.userName), path});
            }
        } else {
            ++tally.categories;
        }
        if (node->hasChildren()) {
            // The path grows by one title per level. An item under category Home, inside which is
            // Bank, gets the path Home / Bank, while a top-level item gets an empty path. Any node
            // with children is descended, whatever its kind.
            Walk(node, path.isEmpty() ? title : path + QStringLiteral(" / ") + title, tally, rows);
        }
    }
}

}  // namespace

CImportPreviewDlg::CImportPreviewDlg(const ForeignImport& read, const QString& target,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import Preview"));
    setObjectName(QStringLiteral("importPreview"));

    m_rows = new QTreeWidget(this);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setColumnCount(3);
    m_rows->setHeaderLabels(
        {QStringLiteral("Title"), QStringLiteral("User Name"), QStringLiteral("Category")});
    // Only the title column stretches; the other columns keep their default widths.
    m_rows->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    Tally tally;
    Walk(read.records->Top(), QString(), tally, m_rows);

    // The name is converted with its explicit length, so it need not be null-terminated. A missing
    // format reads as unknown.
    const QString format = read.format != nullptr
                               ? QString::fromUtf8(read.format->name.data(),
                                                   static_cast<qsizetype>(read.format->name.size()))
                               : QStringLiteral("unknown");
    QString summary =
        QStringLiteral(
            "Format found: %1\n%2 categories and %3 items will be imported below \"%4\".")
            .arg(format)
            .arg(tally.categories)
            .arg(tally.items)
            .arg(target);
    // The note appears only when some counted items were left out of the list.
    if (tally.items > kMaxRows)
        summary += QStringLiteral("\nThe first %1 items are listed.").arg(kMaxRows);
    m_summary = new QLabel(summary, this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    QStringList losses;
    for (const std::string& line : read.notImported)
        losses << QString::fromStdString(line);
    // Skipped records get one count line, followed by one line each, indented four spaces beneath
    // it.
    if (!read.skippedRecords.empty()) {
        losses << QStringLiteral(
                      "%1 record(s) hold characters this file cannot store and will "
                      "not be imported:")
                      .arg(read.skippedRecords.size());
        for (const std::string& line : read.skippedRecords)
            losses << QStringLiteral("    ") + QString::fromStdString(line);
    }
    auto* lossTitle = new QLabel(QStringLiteral("What will be lost or changed:"), this);
    m_losses = new QPlainTextEdit(losses.join(QLatin1Char('\n')), this);
    m_losses->setObjectName(QStringLiteral("losses"));
    m_losses->setReadOnly(true);
    m_losses->setMaximumHeight(120);
    // The title and the text area share one visibility rule, so neither ever shows without the
    // other.
    lossTitle->setVisible(!losses.isEmpty());
    m_losses->setVisible(!losses.isEmpty());

    QDialogButtonBox* buttons = MakeOkCancelButtons(this, QStringLiteral("Import"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    // Stretch factor 1 gives the item list all the height left over when the dialog is resized.
    layout->addWidget(m_rows, 1);
    layout->addWidget(lossTitle);
    layout->addWidget(m_losses);
    layout->addWidget(buttons);
    // This is a starting size only; unlike the other dialogs, this one sets no fixed size
    // constraint.
    resize(560, 420);
    ApplyDialogTheme(this);
}

QString CImportPreviewDlg::Summary() const {
    return m_summary->text();
}

QString CImportPreviewDlg::Losses() const {
    return m_losses->toPlainText();
}

}  // namespace quillock
