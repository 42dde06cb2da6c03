// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "commands/CommandIds.h"
#include "dialogs/CPasswordHealthDlg.h"
#include "document/AppSettings.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/HealthCheck.h"
#include "store/TreeNode.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "tests/support/BreachedListFile.h"
#include "tests/support/HealthItems.h"
#include "views/CPasswordTreeView.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// A check of the sample items of every front end's health check, in a tree of their own, with
// settings and scripted prompts of its own.
struct SampleCheck {
    // Declared before `settings`, whose initializer calls dir.filePath: members are built in
    // declaration order, so the directory exists before the settings take their file paths inside
    // it.
    QTemporaryDir dir;
    AppSettings settings{dir.filePath("q.conf"), dir.filePath("fonts.ini")};
    // Passed by reference to each dialog that Show builds; a test queues file answers in `files`
    // before a click and reads what was shown back from `log`.
    ScriptedPrompts prompts;
    RecordTree tree;

    // The tree gets the shared sample items, the same ones ExpectedHealthLines describes, so the
    // table can be compared line for line with them.
    SampleCheck() { quillock::testing_support::BuildHealthTree(tree); }

    // The dialog on the sample items, shown, its check started.
    std::unique_ptr<CPasswordHealthDlg> Show() {
        // The paths are built from `entries` before it is moved into the dialog, and each path
        // sits at the same index as its entry, so an item titled "Weak" gets the path "/Web/Weak".
        std::vector<HealthEntry> entries = HealthCheck::Collect(tree, FileCodePage());
        std::vector<QString> paths;
        for (const HealthEntry& entry : entries)
            paths.push_back("/Web/" + FromFileText(entry.node->record().title));
        // Handing over &settings lets the dialog remember a chosen breach list;
        // checksAgainstTheChosenListAndRemembersIt reads it back through
        // settings.BreachedListPath() and sees the next dialog use it.
        auto dialog = std::make_unique<CPasswordHealthDlg>(std::move(entries), std::move(paths),
                                                           prompts, &settings);
        // Showing the dialog is enough to start its check: aLongCheckCanBeCancelled finds
        // IsChecking() true right after show(), so callers wait with CheckEnds before they read
        // the table.
        dialog->show();
        return dialog;
    }
};

// Whether the dialog's check ends in time.
bool CheckEnds(const CPasswordHealthDlg& dialog) {
    // qWaitFor keeps processing events while it polls, so the check can run meanwhile; after 20000
    // ms it gives up and returns false, which the callers' QVERIFY reports.
    return QTest::qWaitFor([&] { return !dialog.IsChecking(); }, 20000);
}

// The table as lines like the companion's ("weak\t/Web/Weak"), one per row as shown; the
// breach count is added when the column holds one.
QStringList Rows(const CPasswordHealthDlg& dialog) {
    // words.at throws on a label missing from this map, so a problem the table shows under a new
    // name fails the test instead of yielding a wrong line.
    static const std::map<QString, QString> words{{"Weak", "weak"},
                                                  {"Reused", "reused"},
                                                  {"Empty", "empty"},
                                                  {"Same as title", "same-as-title"},
                                                  {"Same as user name", "same-as-user"},
                                                  {"Breached", "breached"}};
    const QAbstractItemModel* model = dialog.Table()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto cell = [&](int column) { return model->index(row, column).data().toString(); };
        QString line = words.at(cell(CPasswordHealthDlg::ProblemColumn)) + "\t" +
                       cell(CPasswordHealthDlg::PathColumn);
        // Only a "Breached" row gets a third field, so a breached item reads like
        // "breached\t/Web/Weak\t42" and every other row has two fields.
        if (cell(CPasswordHealthDlg::ProblemColumn) == "Breached")
            line += "\t" + cell(CPasswordHealthDlg::BreachesColumn);
        rows << line;
    }
    return rows;
}

// The companion's lines with a row for each item of a reused password.
QStringList ExpectedRows() {
    QStringList rows;
    // A companion line is a problem word followed by one or more tab-separated paths; it is split
    // into one row per path, so "reused\tA\tB\tC" gives "reused\tA", "reused\tB" and "reused\tC".
    for (const std::string& line : quillock::testing_support::ExpectedHealthLines()) {
        const QStringList fields = QString::fromStdString(line).split('\t');
        // The loop starts at 1 because field 0 is the problem word; a line holding no path gives
        // no row.
        for (qsizetype i = 1; i < fields.size(); ++i)
            rows << fields[0] + "\t" + fields[i];
    }
    return rows;
}

}  // namespace

class PasswordHealthTest : public QObject {
    Q_OBJECT
  private slots:
    void showsExactlyTheFindingsOfTheSampleItems() {
        SampleCheck check;
        const auto dialog = check.Show();
        QVERIFY(CheckEnds(*dialog));
        QCOMPARE(Rows(*dialog), ExpectedRows());
        // With no breach list set, the summary says the passwords were not checked against one
        // rather than counting zero breaches.
        QCOMPARE(dialog->Summary(),
                 QString("Checked 7 items: 2 weak, 1 password reused in 3 items, 1 empty, 1 same "
                         "as the user name. Not checked against breached passwords."));
        // A plain check shows no prompt at all.
        QVERIFY(check.prompts.log.isEmpty());

        // Sorting by strength puts the empty password first and the strong reused one last.
        dialog->Table()->sortByColumn(CPasswordHealthDlg::StrengthColumn, Qt::AscendingOrder);
        const QStringList sorted = Rows(*dialog);
        QCOMPARE(sorted.first(), QString("empty\t/Web/Empty"));
        // Only the problem word of the last row is checked, not which reused item it is.
        QVERIFY2(sorted.last().startsWith("reused\t"), qPrintable(sorted.join(", ")));
    }

    void checksAgainstTheChosenListAndRemembersIt() {
        SampleCheck check;
        const QString list = check.dir.filePath("pwned.txt");
        const QString words = check.dir.filePath("words.txt");
        // Of the two listed passwords, only one leads to a row: the table later shows /Web/Weak as
        // breached with the count 42 and nothing for the other entry.
        quillock::testing_support::WriteBreachedList(
            list.toStdString(), {quillock::testing_support::BreachedLine("dragon1", 42),
                                 quillock::testing_support::BreachedLine("other", 3)});
        {
            const auto dialog = check.Show();
            QVERIFY(CheckEnds(*dialog));
            // A file that is no list is refused, and the findings stay.
            std::ofstream(words.toStdString()) << "hello\n";
            // The two answers are used one per chooser, in order: the first click gets `words`,
            // the second gets `list`.
            check.prompts.files << words << list;
            Click(dialog.get(), "chooseList");
            // Two log entries, the chooser and then the refusal; the refusal is checked by its
            // start, which names the refused file.
            QCOMPARE(check.prompts.log.size(), 2);
            QVERIFY2(check.prompts.log[1].startsWith("stop: \"" + words),
                     qPrintable(check.prompts.log[1]));
            QCOMPARE(Rows(*dialog), ExpectedRows());

            // The second click takes `list` and starts a new check, so the test waits for it again
            // before reading the table.
            Click(dialog.get(), "chooseList");
            QVERIFY(CheckEnds(*dialog));
            QStringList expected = ExpectedRows();
            // The breached row is expected in second place, right after the row of the first
            // companion line, in the table's order as first shown.
            expected.insert(1, "breached\t/Web/Weak\t42");
            QCOMPARE(Rows(*dialog), expected);
            QVERIFY2(dialog->Summary().contains("1 breached") &&
                         dialog->Summary().contains("Checked against \"pwned.txt\""),
                     qPrintable(dialog->Summary()));
        }
        // The dialog went out of scope at the closing brace, yet the chosen list stays in the
        // settings.
        QCOMPARE(check.settings.BreachedListPath(), list);
        // The next check uses it at once.
        const auto again = check.Show();
        QVERIFY(CheckEnds(*again));
        QVERIFY(Rows(*again).contains("breached\t/Web/Weak\t42"));
    }

    // 20000 items keep the check running long enough for the click on cancel to land while
    // IsChecking() is still true.
    void aLongCheckCanBeCancelled() {
        RecordTree tree;
        TreeNode* root = InsertNode(tree, nullptr, Node("root", NodeKind::Root));
        for (int i = 0; i < 20000; ++i) {
            PasswordNode item = Node("item", NodeKind::Item);
            item.password = "password" + std::to_string(i);
            InsertNode(tree, root, item);
        }
        std::vector<HealthEntry> entries = HealthCheck::Collect(tree, FileCodePage());
        std::vector<QString> paths(entries.size(), "/item");
        RecordingPrompts prompts;
        // No settings are given, so this dialog has no breach list to use or remember.
        CPasswordHealthDlg dialog(std::move(entries), std::move(paths), prompts, nullptr);
        dialog.show();
        QVERIFY(dialog.IsChecking());
        QVERIFY(dialog.findChild<QWidget*>("progress")->isVisible());
        Click(&dialog, "cancelCheck");
        // Cancelling takes effect inside the click: IsChecking() is false at once, without
        // waiting.
        QVERIFY(!dialog.IsChecking());
        QCOMPARE(dialog.Summary(), QString("The check was cancelled."));
        // Findings made before the cancel are not kept; the table is empty.
        QCOMPARE(dialog.Table()->model()->rowCount(), 0);
        QVERIFY(!dialog.findChild<QWidget*>("progress")->isVisible());
    }

    void doubleClickSelectsTheItemInTheWindow() {
        QTemporaryDir dir;
        PasswordDocument document;
        CMainFrame frame(document);
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        RecordTree items;
        quillock::testing_support::BuildHealthTree(items);
        // Importing the sample tree into the open file gives the window the same items the health
        // check lists.
        document.Apply(Edit::Import(nullptr, items));
        frame.GetTreeView()->SelectNode(document.Tree().FirstRoot());
        QVERIFY(frame.CommandAction(cmd::ID_PASSWORD_HEALTH)->isEnabled());

        ModalDriver driver;
        bool sawRow = false;
        // The callback runs when the dialog opens: it waits for the check, double-clicks the first
        // row whose path is "/Web/Empty" and returns; sawRow records that such a row was found.
        driver.WhenOpen<CPasswordHealthDlg>([&](CPasswordHealthDlg* dialog) {
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsChecking(), 20000);
            QTableView* table = dialog->Table();
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QModelIndex path = table->model()->index(row, CPasswordHealthDlg::PathColumn);
                if (path.data().toString() != "/Web/Empty")
                    continue;
                sawRow = true;
                const QPoint centre = table->visualRect(path).center();
                // A double-click is a click and then a second press, as a mouse sends it.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
                return;
            }
        });
        // The callback runs inside this call, so sawRow is set by the time it returns.
        frame.OnCommand(cmd::ID_PASSWORD_HEALTH);
        QVERIFY(sawRow);
        QVERIFY(!driver.stuck);
        // The double-click in the dialog moved the main tree's selection to the item titled
        // "Empty".
        QCOMPARE(frame.GetTreeView()->SelectedNode()->record().title, std::string("Empty"));
    }
};

QTEST_MAIN(PasswordHealthTest)
#include "PasswordHealthTest.moc"
