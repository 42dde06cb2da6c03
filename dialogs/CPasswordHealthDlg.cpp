// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CPasswordHealthDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "store/BreachedList.h"
#include "store/HealthCheck.h"
#include "store/StoreError.h"
#include "widgets/CGuiButton.h"
#include "widgets/DialogTheme.h"

namespace quillock {

namespace {

// Where a row keeps what it sorts by, and which item it names.
constexpr int kSortRole = Qt::UserRole + 1;
// Sort keys and entry indexes sit in user roles so the shown text can differ from what a column
// sorts by, and so a row keeps its item even after the proxy reorders it.
constexpr int kEntryRole = Qt::UserRole + 2;

// Any value outside the six listed problems yields an empty string.
QString ProblemText(HealthProblem problem) {
    switch (problem) {
        case HealthProblem::Empty:
            return QStringLiteral("Empty");
        case HealthProblem::SameAsTitle:
            return QStringLiteral("Same as title");
        case HealthProblem::SameAsUser:
            return QStringLiteral("Same as user name");
        case HealthProblem::Weak:
            return QStringLiteral("Weak");
        case HealthProblem::Reused:
            return QStringLiteral("Reused");
        case HealthProblem::Breached:
            return QStringLiteral("Breached");
    }
    return {};
}

// Every cell is read-only and carries its own sort key, which the proxy sorts by through
// kSortRole.
QStandardItem* Cell(const QString& text, const QVariant& sortKey) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortKey, kSortRole);
    return item;
}

// Picks the singular only for exactly one: Count(1, "item", "items") gives "1 item", Count(0, ...)
// gives "0 items".
QString Count(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

// Only builds the widgets; the check waits for the first showEvent, so no thread runs before the
// dialog is on screen.
CPasswordHealthDlg::CPasswordHealthDlg(std::vector<HealthEntry> entries, std::vector<QString> paths,
                                       Prompts& prompts, AppSettings* settings, QWidget* parent)
    : QDialog(parent),
      m_prompts(prompts),
      m_settings(settings),
      m_paths(std::move(paths)),
      m_entries(std::move(entries)) {
    setWindowTitle(QStringLiteral("Password Health"));
    setObjectName(QStringLiteral("passwordHealth"));

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Path"), QStringLiteral("Problem"),
                                        QStringLiteral("Strength"), QStringLiteral("Breaches")});
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(kSortRole);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("findings"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1,
                          Qt::AscendingOrder);  // the order of the file until a header is clicked
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // One line a row: the paths take the room the short columns leave.
    m_table->setWordWrap(false);
    // Rows are one font line tall plus 6 pixels, which fits the no-wrap rule above.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(PathColumn, QHeaderView::Stretch);
    for (const int column : {ProblemColumn, StrengthColumn, BreachesColumn})
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->setToolTip(QStringLiteral("Double-click a row to select its item"));
    connect(m_table, &QTableView::doubleClicked, this, &CPasswordHealthDlg::OnRowActivated);
    // Both signals can fire for one double-click; OnRowActivated keeps only the first through
    // m_chosen.
    connect(m_table, &QTableView::activated, this, &CPasswordHealthDlg::OnRowActivated);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_cancelButton = new CGuiButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelCheck"));
    m_cancelButton->setToolTip(QStringLiteral("Stop the check"));
    connect(m_cancelButton, &QAbstractButton::clicked, this, &CPasswordHealthDlg::CancelCheck);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelButton);

    const QString listText = QStringLiteral("Check against breached passwords...");
    m_listButton = new CGuiButton(listText, listText, this);
    m_listButton->setObjectName(QStringLiteral("chooseList"));
    m_listButton->setToolTip(QStringLiteral(
        "Look every password up in a local copy of the list of breached password hashes"));
    connect(m_listButton, &QAbstractButton::clicked, this, &CPasswordHealthDlg::ChooseBreachedList);
    auto* close = new CGuiButton(QStringLiteral("Close"), QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_listButton, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addLayout(progressRow);
    layout->addWidget(buttons);
    resize(640, 420);

    // Polls every 50 ms on the GUI thread, so the worker never touches a widget itself.
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &CPasswordHealthDlg::Poll);
    m_progress->hide();
    m_cancelButton->hide();
    ApplyDialogTheme(this);
}

// A std::thread that is still joinable when destroyed calls std::terminate, and the worker reads
// m_entries and m_list, so it is stopped and joined before any member goes away.
CPasswordHealthDlg::~CPasswordHealthDlg() {
    StopWorker();
}

void CPasswordHealthDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again after hiding it must not start a second check.
    if (m_started)
        return;
    m_started = true;
    // The list chosen last time is used again; one that went away is reported once the
    // dialog is up, and the check runs without it.
    QString problem;
    const QString remembered = m_settings ? m_settings->BreachedListPath() : QString();
    if (!remembered.isEmpty()) {
        // If the constructor throws, m_list stays null and the check runs without breach lookups.
        try {
            m_list = std::make_unique<BreachedList>(remembered.toStdString());
        } catch (const std::exception& e) {
            problem = QStringLiteral(
                          "The list of breached passwords cannot be used, so passwords "
                          "are not checked against it:\n%1")
                          .arg(QString::fromStdString(e.what()));
        }
    }
    StartCheck();
    if (!problem.isEmpty())
        QTimer::singleShot(0, this, [this, problem] { m_prompts.Warn(this, problem); });
}

void CPasswordHealthDlg::StartCheck() {
    // Any earlier worker is joined first, because m_result, m_failure and the flags below are
    // about to be reset for the new one.
    StopWorker();
    m_model->removeRows(0, m_model->rowCount());
    m_done = 0;
    m_total = m_entries.size();
    m_cancel = false;
    m_finished = false;
    m_result.reset();
    m_failure.clear();
    // Progress counts items, e.g. 0 to 120 for 120 entries, matching the `done` the callback
    // reports.
    m_progress->setRange(0, static_cast<int>(m_entries.size()));
    m_progress->setValue(0);
    m_progress->show();
    m_cancelButton->show();
    m_summary->setText(QStringLiteral("Checking %1...")
                           .arg(Count(static_cast<qsizetype>(m_entries.size()), "item", "items")));
    // The raw pointer is taken on the GUI thread; m_list is replaced only after StopWorker has
    // joined, so the worker's pointer stays valid.
    const BreachedList* list = m_list.get();
    m_worker = std::thread([this, list] {
        try {
            // Returning false from the progress callback asks HealthCheck::Run to stop; relaxed
            // order is enough because m_done only feeds the progress bar.
            m_result = HealthCheck::Run(m_entries, list, [this](std::size_t done, std::size_t) {
                m_done.store(done, std::memory_order_relaxed);
                return !m_cancel.load(std::memory_order_relaxed);
            });
        } catch (const std::exception& e) {
            m_failure = e.what();
        }
        // Set last, with release order, so that a Poll that sees it with acquire also sees
        // m_result or m_failure.
        m_finished.store(true, std::memory_order_release);
    });
    m_timer->start();
}

void CPasswordHealthDlg::Poll() {
    m_progress->setValue(static_cast<int>(m_done.load(std::memory_order_relaxed)));
    // FinishCheck runs at most once per check, because it stops the timer and the join leaves
    // m_worker not joinable.
    if (m_finished.load(std::memory_order_acquire))
        FinishCheck();
}

void CPasswordHealthDlg::FinishCheck() {
    m_timer->stop();
    // The worker has already stored m_finished as its last step, so this join returns almost at
    // once.
    if (m_worker.joinable())
        m_worker.join();
    m_progress->hide();
    m_cancelButton->hide();
    // On failure the table stays empty and m_report keeps whatever an earlier check found.
    if (!m_failure.empty()) {
        m_summary->setText(QStringLiteral("The check could not be completed."));
        m_prompts.Stop(this, QStringLiteral("The passwords could not be checked:\n%1")
                                 .arg(QString::fromStdString(m_failure)));
        return;
    }
    // A report marked cancelled is dropped, so a partial result never reaches the table.
    if (!m_result || m_result->cancelled) {
        m_summary->setText(QStringLiteral("The check was cancelled."));
        return;
    }
    m_report = std::move(*m_result);
    m_result.reset();
    ShowReport();
}

bool CPasswordHealthDlg::StopWorker() {
    // A check that finished through FinishCheck was already joined, so this returns false and the
    // table and summary are left alone.
    if (!m_worker.joinable())
        return false;
    m_cancel = true;
    // The join comes before m_result is reset, because the worker may still be writing it.
    m_worker.join();
    m_timer->stop();
    m_progress->hide();
    m_cancelButton->hide();
    m_result.reset();
    m_summary->setText(QStringLiteral("The check was cancelled."));
    return true;
}

void CPasswordHealthDlg::CancelCheck() {
    StopWorker();
}

void CPasswordHealthDlg::ShowReport() {
    // Breach counts by entry index; entries without a Breached finding stay 0.
    std::vector<std::uint64_t> breaches(m_entries.size(), 0);
    // One counter per HealthProblem, indexed by its numeric value; the six slots match the six
    // cases of ProblemText.
    std::array<qsizetype, 6> counts{};
    qsizetype reusedItems = 0;
    for (const HealthFinding& finding : m_report.findings) {
        ++counts[static_cast<std::size_t>(finding.problem)];
        if (finding.problem == HealthProblem::Breached)
            breaches[finding.entries.front()] = finding.breaches;
        if (finding.problem == HealthProblem::Reused)
            reusedItems += static_cast<qsizetype>(finding.entries.size());
    }
    // A reused password gets a row for each of its items, so each can be double-clicked.
    for (const HealthFinding& finding : m_report.findings) {
        for (const std::size_t entry : finding.entries) {
            // An empty password has no strength, so its cell is blank and sorts first with key -1.
            const bool empty = finding.problem == HealthProblem::Empty;
            const auto rating = m_report.ratings[entry];
            // Paths sort by their lower-case form, so "bank/Mail" and "Bank/mail" sort together.
            QStandardItem* path = Cell(m_paths[entry], m_paths[entry].toLower());
            // The entry index is stored on the path cell only; OnRowActivated reads it back from
            // there.
            path->setData(static_cast<qulonglong>(entry), kEntryRole);
            QList<QStandardItem*> row{
                path,
                Cell(ProblemText(finding.problem), static_cast<int>(finding.problem)),
                Cell(empty ? QString()
                           : QString::fromUtf8(PasswordStrength::RatingName(rating).data()),
                     empty ? -1 : static_cast<int>(rating)),
                Cell(m_report.breachesChecked ? QString::number(breaches[entry]) : QString(),
                     m_report.breachesChecked ? static_cast<qlonglong>(breaches[entry]) : -1LL),
            };
            m_model->appendRow(row);
        }
    }

    const auto count = [&](HealthProblem p) { return counts[static_cast<std::size_t>(p)]; };
    QStringList parts;
    if (count(HealthProblem::Weak))
        parts << QStringLiteral("%1 weak").arg(count(HealthProblem::Weak));
    if (count(HealthProblem::Reused))
        parts << QStringLiteral("%1 reused in %2 items")
                     .arg(Count(count(HealthProblem::Reused), "password", "passwords"))
                     .arg(reusedItems);
    if (count(HealthProblem::Empty))
        parts << QStringLiteral("%1 empty").arg(count(HealthProblem::Empty));
    if (count(HealthProblem::SameAsTitle))
        parts << QStringLiteral("%1 same as the title").arg(count(HealthProblem::SameAsTitle));
    if (count(HealthProblem::SameAsUser))
        parts << QStringLiteral("%1 same as the user name").arg(count(HealthProblem::SameAsUser));
    if (count(HealthProblem::Breached))
        parts << QStringLiteral("%1 breached").arg(count(HealthProblem::Breached));
    // For 10 items with 2 weak and one password reused in 3 items this gives "Checked 10 items: 2
    // weak, 1 password reused in 3 items."
    QString text = QStringLiteral("Checked %1: %2.")
                       .arg(Count(static_cast<qsizetype>(m_entries.size()), "item", "items"),
                            parts.isEmpty() ? QStringLiteral("no problems found")
                                            : parts.join(QStringLiteral(", ")));
    // Both tests are needed: the report says whether breaches were looked up, and m_list supplies
    // the file name shown.
    if (m_report.breachesChecked && m_list)
        text += QStringLiteral(" Checked against \"%1\".")
                    .arg(QFileInfo(QString::fromStdString(m_list->path())).fileName());
    else
        text += QStringLiteral(" Not checked against breached passwords.");
    m_summary->setText(text);
}

QString CPasswordHealthDlg::Summary() const {
    return m_summary->text();
}

void CPasswordHealthDlg::ChooseBreachedList() {
    const QString path = m_prompts.OpenFileName(
        this, QStringLiteral("Check against breached passwords"),
        QStringLiteral("Password hash lists (*.txt);;All files (*)"), QStringLiteral("txt"));
    // An empty path leaves the list, the settings and the table as they are.
    if (!path.isEmpty())
        CheckAgainst(path);
}

void CPasswordHealthDlg::CheckAgainst(const QString& path) {
    // The running check reads the old list: it ends before the list changes.
    const bool interrupted = StopWorker();
    try {
        // make_unique throws before the assignment, so a list that fails to load leaves the old
        // m_list in place for the restart below.
        m_list = std::make_unique<BreachedList>(path.toStdString());
    } catch (const std::exception& e) {
        m_prompts.Stop(this, QStringLiteral("\"%1\" cannot be used as a list of breached "
                                            "passwords:\n%2")
                                 .arg(path, QString::fromStdString(e.what())));
        // The check that was stopped for it runs again as it was.
        if (interrupted)
            StartCheck();
        return;
    }
    // The path is remembered only once it has loaded as a list.
    if (m_settings)
        m_settings->SetBreachedListPath(path);
    StartCheck();
}

void CPasswordHealthDlg::OnRowActivated(const QModelIndex& index) {
    // m_chosen being set means a row was already taken, so a second signal from the same
    // double-click does nothing.
    if (!index.isValid() || m_chosen != nullptr)
        return;
    // The view's row is the proxy's; it is mapped back because sorting reorders rows but the model
    // keeps them in insertion order.
    const QModelIndex source = m_sorted->mapToSource(index);
    const QStandardItem* path = m_model->item(source.row(), PathColumn);
    if (path == nullptr)
        return;
    const auto entry = static_cast<std::size_t>(path->data(kEntryRole).toULongLong());
    // Guards against an index that does not name one of the items the dialog was given.
    if (entry >= m_entries.size())
        return;
    m_chosen = m_entries[entry].node;
    accept();
}

void CPasswordHealthDlg::reject() {
    // Close and Escape both come here; the worker is stopped and joined before the dialog closes.
    StopWorker();
    QDialog::reject();
}

}  // namespace quillock
