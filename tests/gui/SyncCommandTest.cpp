// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"
#include "frame/RecentFileMenu.h"
#include "frame/SyncCommand.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// Returns the titles of the first root's direct children; empty when the tree has no root.
QStringList TopTitles(const RecordTree& tree) {
    QStringList titles;
    if (const TreeNode* root = tree.FirstRoot())
        for (const TreeNode* child = root->firstChild(); child; child = child->nextSibling())
            titles << QString::fromStdString(child->record().title);
    return titles;
}

// Synchronize with the file handling it reloads through, on no open file until a test opens one.
struct Handlers : OpenFileHandlers {
    // Declared before recentFiles, which takes its address; members initialise in declaration
    // order, so each later member here can use the earlier ones.
    QObject menuOwner;
    // The recent-file callback does nothing in these tests.
    RecentFileMenu recentFiles{&menuOwner, [](int) {}};
    FileLifecycle files{{document, prompts, panes, recentFiles, [] { return false; }, [] {}}};
    // sync is built after files, which it is given.
    SyncCommand sync{{document, Settings(), prompts, files, panes}};
    ModalDriver driver;  // a master-password prompt would hang without it; it then sets stuck

    Handlers() {
        // Both commands register on the same router the tests run commands through.
        files.Register(router);
        sync.Register(router);
        // Closing leaves every test starting with no file open.
        document.Close();
    }

    // "safe.qlk" open with Root { Bank }, the category selected and not saved yet.
    QString OpenFileWithUnsavedCategory() {
        const QString path = dir.filePath("safe.qlk");
        // With a null parent the node becomes the root, titled "Accounts"; TopTitles reads only
        // its children.
        OpenEmptyFile(document, path);
        TreeNode* root = InsertNode(document.Session(), nullptr, Node("Accounts", NodeKind::Root));
        TreeNode* bank = InsertNode(document.Session(), root, Node("Bank", NodeKind::Category));
        // Bank is selected so the tests can see the selection move to the root after the reload.
        panes.SelectNode(bank);
        return path;
    }

    // A script that writes its arguments, one a line, to `record` once it has them all.
    QString RecordingScript(const QString& record) {
        // The space in the name checks that a quoted program path stays in one piece.
        const QString script = dir.filePath("sync tool.sh");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the script");
        // printf repeats its format once per argument, one a line; writing to "$0.part" and then
        // moving it onto the record makes the record appear only when complete, so QTRY_VERIFY
        // never reads half a list.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"" +
                   QFile::encodeName(record) + "\"\n");
        file.close();
        // ExeOwner lets the script be started directly as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return script;
    }
};

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class SyncCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void offeredInTheToolsMenuAndAlwaysEnabled() {
        PasswordDocument document;
        CMainFrame frame(document);
        // UpdateCommandUI sets the enabled states before they are read, here with no file open.
        frame.UpdateCommandUI();
        QAction* action = frame.CommandAction(ID_SYNCHRONIZE);
        QVERIFY(action != nullptr);
        QVERIFY(action->isEnabled());
        QCOMPARE(action->statusTip(), QString("Synchronize"));
    }

    void savesStartsTheProgramAndShowsTheSameFileWithoutThePrompt() {
        Handlers w;
        const QString path = w.OpenFileWithUnsavedCategory();
        const QString record = w.dir.filePath("args.txt");
        const QString script = w.RecordingScript(record);
        // The quoted path holds a space, "two words" is quoted, and ";" and "$(touch x)" would
        // each mean something to a shell.
        w.settings.SetSyncCommand("\"" + script + "\" --now \"two words\" ; \"$(touch x)\"");

        w.Run(ID_SYNCHRONIZE);

        // Started with its arguments as given: no shell ran, so nothing was split or expanded.
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(Lines(record), (QStringList{"--now", "two words", ";", "$(touch x)"}));
        // No file named x appears in the current directory, so the command substitution never ran.
        QVERIFY(!QFile::exists(QDir::current().filePath("x")));
        // Saved, and shown again from the disk without asking the master password.
        auto onDisk = std::make_unique<RecordTree>();
        FileSettings read;
        // The callback accepts the file only when its master password is "secret".
        ReadPasswordFile(QFile::encodeName(path).toStdString(), *onDisk, read,
                         [](const FileSettings& f) { return f.masterPassword == "secret"; });
        // Bank on disk shows that the unsaved category was saved before the program started.
        QCOMPARE(TopTitles(*onDisk), QStringList{"Bank"});
        // stuck stays false, so no modal master-password prompt appeared.
        QVERIFY(!w.driver.stuck);
        QVERIFY(w.document.IsOpen());
        QCOMPARE(w.document.Path(), path);
        QCOMPARE(TopTitles(w.document.Tree()), QStringList{"Bank"});
        // After the reload the selection is the root, no longer Bank.
        QCOMPARE(w.panes.SelectedNode(), w.document.Tree().FirstRoot());
        QCOMPARE(w.prompts.log, QStringList());
    }

    void withNoFileOpenOnlyStartsTheProgram() {
        Handlers w;
        const QString record = w.dir.filePath("args.txt");
        w.settings.SetSyncCommand("\"" + w.RecordingScript(record) + "\" --show");
        w.Run(ID_SYNCHRONIZE);
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(Lines(record), QStringList{"--show"});
        // With no file open nothing is saved or reloaded, and the document stays closed.
        QVERIFY(!w.document.IsOpen());
        QCOMPARE(w.prompts.log, QStringList());
    }

    void withoutACommandNothingStartsAndTheFileIsStillReloaded_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("not set") << QString();
        // A command of spaces only is treated like one that was never set.
        QTest::newRow("blank") << QString("   ");
    }
    void withoutACommandNothingStartsAndTheFileIsStillReloaded() {
        QFETCH(QString, command);
        Handlers w;
        const QString path = w.OpenFileWithUnsavedCategory();
        // The null row leaves the setting untouched.
        if (!command.isNull())
            w.settings.SetSyncCommand(command);
        int starts = 0;
        // The launcher is replaced, so any start would be counted instead of run.
        w.sync.SetLauncher([&](const QString&, const QStringList&) {
            ++starts;
            return true;
        });
        w.Run(ID_SYNCHRONIZE);
        QCOMPARE(starts, 0);
        QVERIFY(w.document.IsOpen());
        QCOMPARE(w.document.Path(), path);
        QCOMPARE(w.panes.SelectedNode(), w.document.Tree().FirstRoot());
        // The reloaded document is unmodified and still at the same path.
        QVERIFY(!w.document.IsModified());
        QCOMPARE(w.prompts.log, QStringList());
    }

    void aProgramThatCannotStartIsReportedAndTheFileStillReloaded() {
        Handlers w;
        const QString path = w.OpenFileWithUnsavedCategory();
        // A path inside the temporary directory where nothing exists.
        w.settings.SetSyncCommand(w.dir.filePath("no such program"));
        w.Run(ID_SYNCHRONIZE);
        // Exactly one message, a stop, reports the failed start.
        QCOMPARE(w.prompts.log.size(), 1);
        QVERIFY(
            w.prompts.log.first().startsWith("stop: The synchronisation program could not "
                                             "be started"));
        QVERIFY(w.document.IsOpen());
        // Bank is still present, so the save happened before the failed start.
        QCOMPARE(TopTitles(w.document.Tree()), QStringList{"Bank"});
        QCOMPARE(w.panes.SelectedNode(), w.document.Tree().FirstRoot());
    }
};

QTEST_MAIN(SyncCommandTest)
#include "SyncCommandTest.moc"
