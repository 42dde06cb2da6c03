// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace quillock {

struct ForeignImport;

// What an import of another manager's export would bring, before anything changes: the format
// found, how many categories and items, the first records (title, user name and category path;
// passwords are never shown), what the source holds that will be lost or changed on the way,
// and the category the records go below. Import (OK) goes ahead; Cancel changes nothing.
class CImportPreviewDlg : public QDialog {
    Q_OBJECT
  public:
    // The rows listed at most; the counts cover every record.
    static constexpr int kMaxRows = 50;

    CImportPreviewDlg(const ForeignImport& read, const QString& target, QWidget* parent = nullptr);

    QString Summary() const;
    QTreeWidget* Rows() const { return m_rows; }
    // What will be lost or changed, one line each; empty when the import is exact.
    QString Losses() const;

  private:
    QLabel* m_summary;
    QTreeWidget* m_rows;
    QPlainTextEdit* m_losses;
};

}  // namespace quillock
