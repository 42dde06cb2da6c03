// SPDX-License-Identifier: GPL-3.0-or-later
// Signals that end the program (a logout, a shutdown, a closed terminal) must not lose an edit:
// this program starts itself again as the real application with a file open and an edit not
// yet saved, signals it, and reads the file once it has gone.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <csignal>
#include <cstdio>

#include "app/CQuillockApp.h"
#include "app/ExitSignals.h"
#include "commands/CommandIds.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "views/CInPlaceEdit.h"
#include "views/CPasswordListView.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

const char* const kChildMode = "--run-quillock";
const char* const kTyped = "Typed before the signal";

// What the child tells when it cannot set itself up (its exit code).
enum ChildFailure { kNoStart = 2, kNotOpened = 3, kNoEditor = 4 };

// The application as a user runs it, on the file `path` named on the command line: the
// password is typed into its prompt, autosave is off, Add Item leaves a title half-typed in
// its editor, and the exit signals are installed as main() installs them. Prints "ready" and
// runs until the window closes.
int RunApplication(const QString& path) {
    QApplication::setOrganizationName(QStringLiteral("Brinvale"));
    QApplication::setApplicationName(QStringLiteral("Quillock"));
    CQuillockApp quillock;
    quillock.Settings().SetAutoSave(false);
    quillock.Settings().SetHideLegacyNotice(true);
    ModalDriver driver;
    driver.WhenOpen<CEnterPasswordDlg>([](CEnterPasswordDlg* d) {
        LineEditOf(d, "password")->setText("pw");
        ClickOk(d);
    });
    if (!quillock.InitInstance({path}))
        return kNoStart;
    const QDeadlineTimer deadline(20000);
    while (!quillock.Document()->IsOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!quillock.Document()->IsOpen())
        return kNotOpened;

    CMainFrame* frame = quillock.MainFrame();
    frame->OnCommand(cmd::ID_ADD_ITEM);
    CInPlaceEdit* editor = frame->GetListView()->InPlaceEdit();
    if (editor == nullptr)
        return kNoEditor;
    editor->setText(QString::fromLatin1(kTyped));

    const ExitSignals exitSignals([&quillock] {
        if (CMainFrame* mainFrame = quillock.MainFrame())
            mainFrame->close();
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return QApplication::exec();
}

QStringList TitlesOnDisk(const QString& path) {
    RecordTree tree;
    FileSettings settings;
    ReadPasswordFile(QFile::encodeName(path).toStdString(), tree, settings,
                     [](const FileSettings&) { return true; });
    QStringList titles;
    for (const TreeNode* node = tree.FirstRoot(); node != nullptr; node = node->nextSibling()) {
        titles << QString::fromStdString(node->record().title);
        for (std::size_t i = 0; i < node->childCount(); ++i)
            titles << QString::fromStdString(node->child(i)->record().title);
    }
    return titles;
}

}  // namespace

class ExitSignalTest : public QObject {
    Q_OBJECT

  private slots:
    void aSignalSavesTheOpenFileAsExitDoes_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void aSignalSavesTheOpenFileAsExitDoes() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString path = dir.filePath("safe.qlk");
        RecordTree tree;
        TreeNode* root = InsertNode(tree, nullptr, Node("Root", NodeKind::Root));
        InsertNode(tree, root, Node("kept", NodeKind::Item));
        WritePasswordFile(QFile::encodeName(path).toStdString(), tree,
                          FileSettings::NewFile("pw", "", ""));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("QUILLOCK_EXIT_WHEN_SHOWN");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {kChildMode, path});
        QVERIFY(child.waitForStarted());
        const QDeadlineTimer deadline(60000);
        while (!child.canReadLine() && child.state() == QProcess::Running && !deadline.hasExpired())
            child.waitForReadyRead(100);
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        // Nothing was saved yet: whatever reaches the file comes from the way out.
        QCOMPARE(TitlesOnDisk(path), (QStringList{"Root", "kept"}));

        QCOMPARE(::kill(static_cast<pid_t>(child.processId()), signal), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(TitlesOnDisk(path), (QStringList{"Root", "kept", kTyped}));
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kChildMode) == 0)
        return RunApplication(QString::fromLocal8Bit(argv[2]));
    QTEST_SET_MAIN_SOURCE_PATH
    ExitSignalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExitSignalTest.moc"
