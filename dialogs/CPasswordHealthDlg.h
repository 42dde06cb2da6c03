// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/HealthEntry.h"
#include "store/HealthReport.h"

class QLabel;
class QProgressBar;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace quillock {

class AppSettings;
class BreachedList;
class CGuiButton;
class Prompts;
class TreeNode;

// "Password Health": the weak, reused, empty and breached passwords of the open file, and those
// equal to their item's title or user name, in a table that sorts by any column (path, problem,
// strength, breaches) under a summary line. The check runs on a thread of its own over a copy of
// the items' texts, with a progress bar and Cancel while it runs. "Check against breached
// passwords..." chooses a local list of breached password hashes, which the settings remember
// for the next check. A double-click on a row chooses its item and closes the dialog; the caller
// selects it. No password is ever shown.
class CPasswordHealthDlg : public QDialog {
    Q_OBJECT
  public:
    // The columns of the table.
    enum Column { PathColumn, ProblemColumn, StrengthColumn, BreachesColumn, ColumnCount };

    // `entries` are the file's items (HealthCheck::Collect); `paths` names each of them, in the
    // same order. The check starts when the dialog is shown, against the remembered list when
    // there is one.
    CPasswordHealthDlg(std::vector<HealthEntry> entries, std::vector<QString> paths,
                       Prompts& prompts, AppSettings* settings, QWidget* parent = nullptr);
    ~CPasswordHealthDlg() override;

    // The item whose row was double-clicked; null when the dialog was closed otherwise.
    const TreeNode* ChosenNode() const { return m_chosen; }

    bool IsChecking() const { return m_worker.joinable(); }
    // The rows in the order the table shows them, for the caller's tests as for screen readers.
    QTableView* Table() const { return m_table; }
    QString Summary() const;
    // Chooses a list of breached passwords and checks again against it.
    void ChooseBreachedList();
    // Uses the list at `path` (remembered in the settings) and checks again.
    void CheckAgainst(const QString& path);
    // Stops a running check; the table then stays empty.
    void CancelCheck();

    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void StartCheck();
    // Called by the timer: shows the progress, and the findings once the check is done.
    void Poll();
    void FinishCheck();
    void ShowReport();
    // Stops a running check and waits for its thread; false when none was running.
    bool StopWorker();
    void OnRowActivated(const QModelIndex& index);

    Prompts& m_prompts;
    AppSettings* m_settings;
    std::vector<QString> m_paths;
    // The items, which only the check reads while it runs, and what it found last.
    std::vector<HealthEntry> m_entries;
    HealthReport m_report;
    std::unique_ptr<BreachedList> m_list;
    bool m_started = false;

    std::thread m_worker;
    std::atomic<std::size_t> m_done{0};
    std::atomic<std::size_t> m_total{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    // Written by the worker before it sets m_finished.
    std::optional<HealthReport> m_result;
    std::string m_failure;

    const TreeNode* m_chosen = nullptr;

    QLabel* m_summary;
    QTableView* m_table;
    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_sorted;
    QProgressBar* m_progress;
    CGuiButton* m_cancelButton;
    CGuiButton* m_listButton;
    QTimer* m_timer;
};

}  // namespace quillock
