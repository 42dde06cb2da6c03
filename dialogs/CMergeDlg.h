// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace quillock {

class Merge;

// "Merge From File": what a merge would change, before anything changes. A line of counts,
// then one row per record with what differs: each field as it is here and as the other file
// has it, the user name, password and hint masked until "Show passwords" is ticked. Records the
// other file no longer has are only deleted when the box that says so is ticked. Merge (OK)
// goes ahead; Cancel changes nothing.
class CMergeDlg : public QDialog {
    Q_OBJECT
  public:
    CMergeDlg(const Merge& merge, QWidget* parent = nullptr);

    // The user ticked the box to delete the records the other file no longer has.
    bool DeleteMissing() const;
    QString Summary() const;
    QTreeWidget* Changes() const { return m_changes; }
    void SetValuesShown(bool shown);

  private:
    void Fill();

    const Merge& m_merge;
    QLabel* m_summary;
    QTreeWidget* m_changes;
    QCheckBox* m_showValues;
    QCheckBox* m_deleteMissing;
};

}  // namespace quillock
