// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include "commands/CommandIds.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/IdleTimeout.h"
#include "frame/ScreenLockListener.h"
#include "store/PasswordFile.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/ScriptedWindow.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "widgets/CGuiButton.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// Common tail of every close message. IdleMessage and the screen-lock rows put their own reason
// line in front of it, so each comparison checks the whole text the user is shown.
const QString kClosed =
    "The file you were working on was saved & closed for security reasons.\n\n"
    "Login again to access your passwords.\n\n"
    "Note: For Quillock Expiry Settings go to \"Tools->Preference->Application Preference\" "
    "option.";

// The number is the limit in force, not the quiet time. For example, a quiet of 6 minutes under a
// limit of 5 expects "more than 5 minutes".
QString IdleMessage(int minutes) {
    return QString("warn: Quillock was idle for more than %1 minutes.\n\n").arg(minutes) + kClosed;
}

// Reads the file from disk into a new tree, apart from the open document, so a test sees what was
// really saved. The lambda hands ReadPasswordFile the result of comparing the stored master
// password with `password`. ReadPasswordFile's own result is not looked at: callers judge only by
// the titles found.
std::unique_ptr<RecordTree> ReadBack(const QString& path, const std::string& password) {
    auto tree = std::make_unique<RecordTree>();
    FileSettings settings;
    ReadPasswordFile(QFile::encodeName(path).toStdString(), *tree, settings,
                     [&](const FileSettings& f) { return f.masterPassword == password; });
    return tree;
}

// The titles under the root, in order.
QStringList Titles(const RecordTree& tree) {
    QStringList titles;
    // A tree with no root gives an empty list, which the tests read as "no records on disk".
    if (const TreeNode* root = tree.FirstRoot()) {
        for (std::size_t i = 0; i < root->childCount(); ++i)
            titles << QString::fromStdString(root->child(i)->record().title);
    }
    return titles;
}

// Event kinds sent by realInputResetsTheQuietTime. The first four are user input and the last
// three are not. The data rows hold them as int and the test casts them back.
enum class Input { Key, Button, Wheel, PointerMoved, PointerStill, Paint, Timer };

}  // namespace

// m_frame, m_doc, m_driver, m_prompts, m_settings and helpers such as AddItem, AnswerPasswords,
// Click and Path are used here without a declaration in this class; they come from the
// ScriptedWindow base. m_now is the fake clock in milliseconds.
class IdleTimeoutTest : public QObject, ScriptedWindow<ScriptedPrompts> {
    Q_OBJECT

    qint64 m_now = 0;

    IdleTimeout& Idle() { return m_frame->IdleMonitor(); }
    // Only moves the fake clock; nothing happens until Idle().Check() runs, so tests pair the two.
    // For example, Pass(5, 59) adds 359000 ms.
    void Pass(int minutes, int seconds = 0) { m_now += (minutes * 60 + seconds) * 1000; }

    // A file with the password "pw", open in the window with its root selected.
    QString CreateFile(const QString& name = "safe.qlk") {
        const QString path = Path(name);
        m_doc->Create(path, "pw", "", "", "Safe");
        m_frame->GetTreeView()->SelectNode(m_doc->Tree().FirstRoot());
        return path;
    }

    // Runs Application Preference and lets `act` fill it in.
    void RunPreference(std::function<void(CAppPreferenceDlg*)> act) {
        // The handler is registered before the command because the dialog is shown while OnCommand
        // runs.
        m_driver->WhenOpen<CAppPreferenceDlg>(act);
        m_frame->OnCommand(ID_APP_PREFERENCE);
    }

    // True only when the tree, list and notes views are all hidden at once.
    bool RecordsHidden() const {
        return m_frame->GetTreeView()->isHidden() && m_frame->GetListView()->isHidden() &&
               m_frame->GetNotesView()->isHidden();
    }

  private slots:
    // Runs before every test: a new window and a clock at 0, so quiet time grows only through
    // Pass. SetTimeout(1, 5) turns the limit on at 5 minutes; SetTimeout(0, 35) later shows the
    // first argument is the on/off flag. Close-on-lock starts off so that only the lock tests turn
    // it on.
    void init() {
        StartWindow();
        m_now = 0;
        Idle().SetClock([this] { return m_now; });
        Idle().SetTimeout(1, 5);
        Idle().SetCloseOnLock(false);
        Idle().Start();
    }

    // A test fails if StopWindow reports false after it.
    void cleanup() { QVERIFY(StopWindow()); }

    // Each row sets the preference and then one quiet stretch. The limit is passed only after a
    // whole extra minute: under 5, 6 minutes closes and 5 min 59 s does not, and likewise 61
    // against 60 minutes. "3" and text without digits act as 5, and switched off never closes,
    // even after 600 minutes.
    void theLimitIsPassedInWholeMinutes_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quietSeconds");
        QTest::addColumn<int>("shownMinutes");  // 0: the file stays open

        QTest::newRow("5: 6 min closes") << true << "5" << 6 * 60 << 5;
        QTest::newRow("5: 5 min 59 s does not") << true << "5" << 5 * 60 + 59 << 0;
        QTest::newRow("60: 61 min closes") << true << "60" << 61 * 60 << 60;
        QTest::newRow("60: 60 min 59 s does not") << true << "60" << 60 * 60 + 59 << 0;
        QTest::newRow("3 typed counts as 5") << true << "3" << 6 * 60 << 5;
        QTest::newRow("3 typed: 5 min 59 s does not") << true << "3" << 5 * 60 + 59 << 0;
        QTest::newRow("no digits count as 5") << true << "soon" << 6 * 60 << 5;
        QTest::newRow("switched off") << false << "5" << 600 * 60 << 0;
    }

    // The preference is set first so its values are in force before the file exists. A password is
    // queued only for rows that close, because only a close reopens and asks. Either way the file
    // ends open with its record.
    void theLimitIsPassedInWholeMinutes() {
        QFETCH(bool, enabled);
        QFETCH(QString, typed);
        QFETCH(int, quietSeconds);
        QFETCH(int, shownMinutes);

        RunPreference([&](CAppPreferenceDlg* d) {
            d->findChild<QCheckBox*>("enableTimeout")->setChecked(enabled);
            d->findChild<QComboBox*>("minutes")->setCurrentText(typed);
            Click(d, "ok");
        });
        const QString path = CreateFile();
        AddItem("Bank");
        QSignalSpy closed(m_doc.get(), &PasswordDocument::closed);
        if (shownMinutes > 0)
            AnswerPasswords({"pw"});

        // One jump of the whole quiet time and a single check, so the boundary rows test exactly
        // 359 against 360 seconds.
        m_now += quietSeconds * 1000;
        Idle().Check();

        QVERIFY(m_doc->IsOpen());
        QCOMPARE(Titles(m_doc->Tree()), QStringList{"Bank"});
        if (shownMinutes == 0) {
            QCOMPARE(closed.count(), 0);
            QVERIFY(m_prompts->log.isEmpty());
            return;
        }
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_prompts->log, QStringList{IdleMessage(shownMinutes)});
        // The reopen uses the same path and leaves that path as the only recent file.
        QCOMPARE(m_doc->Path(), path);
        QCOMPARE(m_settings->RecentFiles(), QStringList{path});
        // The message and the prompt took no quiet time: the count starts again after them.
        Pass(5, 59);
        Idle().Check();
        QCOMPARE(closed.count(), 1);
    }

    // With no file open, passing the limit shows nothing and restarts the count. The file created
    // afterwards therefore survives a further 5 min 59 s.
    void withNoFileOpenNothingIsShownAndTheClockStartsAgain() {
        Pass(6);
        Idle().Check();
        QVERIFY(m_prompts->log.isEmpty());

        CreateFile();
        Pass(5, 59);  // 11 min 59 s since the start, but under 6 since the restart
        Idle().Check();
        QVERIFY(m_doc->IsOpen());
        QVERIFY(m_prompts->log.isEmpty());
    }

    // Key, button, wheel and a move to a new point count as input. A move to the same point, a
    // paint and a timer do not.
    void realInputResetsTheQuietTime_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("counts");
        QTest::newRow("key") << int(Input::Key) << true;
        QTest::newRow("mouse button") << int(Input::Button) << true;
        QTest::newRow("wheel") << int(Input::Wheel) << true;
        QTest::newRow("pointer moved") << int(Input::PointerMoved) << true;
        QTest::newRow("pointer still") << int(Input::PointerStill) << false;
        QTest::newRow("paint") << int(Input::Paint) << false;
        QTest::newRow("timer") << int(Input::Timer) << false;
    }

    // The event arrives at 5 minutes and the check runs at 6. The file closes only if the event
    // did not restart the quiet time. A closed file then meets a cancelled prompt and stays
    // closed, so IsOpen equals `counts`.
    void realInputResetsTheQuietTime() {
        QFETCH(int, kind);
        QFETCH(bool, counts);

        const auto input = static_cast<Input>(kind);
        CreateFile();
        // Any widget of the program will do; a plain one reacts to none of these.
        QWidget probe(m_frame.get());
        const QPointF here(100, 100), there(140, 100);
        // First sets the pointer at `here`, so a later move to `here` is "still" and a move to
        // `there` has moved 40 pixels.
        QMouseEvent prime(QEvent::MouseMove, here, here, Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&probe, &prime);

        Pass(5);
        std::unique_ptr<QEvent> event;
        switch (input) {
            case Input::Key:
                event =
                    std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
                break;
            case Input::Button:
                event =
                    std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, here, here,
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                break;
            case Input::Wheel:
                event = std::make_unique<QWheelEvent>(here, here, QPoint(), QPoint(0, 120),
                                                      Qt::NoButton, Qt::NoModifier,
                                                      Qt::NoScrollPhase, false);
                break;
            case Input::PointerMoved:
            case Input::PointerStill: {
                const QPointF at = input == Input::PointerMoved ? there : here;
                event = std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton,
                                                      Qt::NoButton, Qt::NoModifier);
                break;
            }
            case Input::Paint:
                event = std::make_unique<QPaintEvent>(QRect(0, 0, 10, 10));
                break;
            case Input::Timer:
                event = std::make_unique<QTimerEvent>(1);
                break;
        }
        QCoreApplication::sendEvent(&probe, event.get());
        // Only a close asks for the password. An empty answer cancels it.
        if (!counts)
            AnswerPasswords({""});

        Pass(1);  // 6 min since the start, 1 min since the input
        Idle().Check();
        QCOMPARE(m_doc->IsOpen(), counts);
    }

    // The notes are typed but not stored. When the password prompt opens, the file on disk must
    // already hold the record with those notes, and the document must be neither open nor holding
    // records. Answering "pw" then brings it back.
    void editsAreOnDiskBeforeThePasswordIsAsked() {
        const QString path = CreateFile();
        TreeNode* bank = AddItem("Bank");
        m_frame->GetTreeView()->SelectNode(bank);
        QTest::keyClicks(m_frame->GetNotesView(), "PIN 1234");  // typed, not stored yet

        QStringList onDisk;
        std::string notesOnDisk;
        bool openBehindThePrompt = false;
        m_driver->WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* d) {
            const auto tree = ReadBack(path, "pw");
            onDisk = Titles(*tree);
            // child(0) is read only after a title was found, meaning the root has a child.
            if (!onDisk.isEmpty())
                notesOnDisk = tree->FirstRoot()->child(0)->record().notes;
            // Set if the document still counts as open or still holds records while the prompt is
            // up.
            openBehindThePrompt = m_doc->IsOpen() || !m_doc->Tree().Empty();
            LineEditOf(d, "password")->setText("pw");
            ClickOk(d);
        });
        Pass(6);
        Idle().Check();

        QCOMPARE(onDisk, QStringList{"Bank"});
        QCOMPARE(notesOnDisk, std::string("PIN 1234"));
        QVERIFY(!openBehindThePrompt);
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(Titles(m_doc->Tree()), QStringList{"Bank"});
    }

    void theIdleCloseAsksNothingBeforeTheFileIsClosed() {
        // A file others can read would be warned about at its save, and a file changed on disk
        // asked about: neither waits for an answer before the file is closed.
        const QString path = CreateFile("readable.qlk");
        // Adds read-by-others to the file's rights, so saving it during the close logs a warning.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        AddItem("Bank");
        AnswerPasswords({"pw"});
        Pass(6);
        Idle().Check();
        QCOMPARE(Titles(*ReadBack(path, "pw")), QStringList{"Bank"});
        const QStringList log = m_prompts->log;
        // Exactly two entries: the idle message first, then the warning. No question waited for an
        // answer.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0], IdleMessage(5));
        QVERIFY2(log[1].contains("can be read by other users"), qPrintable(log[1]));
        QVERIFY(m_doc->IsOpen());

        // Changed on disk with edits here: nothing is overwritten and nothing asked; the records
        // stay hidden behind the password and the reason is told first.
        m_prompts->log.clear();
        AddItem("Mine");
        // Replaces the file on disk with an empty tree under the same password, so disk and memory
        // now differ while "Mine" is unsaved.
        WritePasswordFile(QFile::encodeName(path).toStdString(), RecordTree{},
                          FileSettings::NewFile("pw", "", ""));
        AnswerPasswords({"pw"});
        Pass(6);
        Idle().Check();
        QVERIFY2(!m_prompts->log.isEmpty() &&
                     m_prompts->log[0].startsWith("warn: The file \"" + path +
                                                  "\" was changed by another program"),
                 qPrintable(m_prompts->log.join('\n')));
        QVERIFY(m_prompts->log.filter("choose: ").isEmpty());
        QVERIFY(Titles(*ReadBack(path, "pw")).isEmpty());
        // Disk still holds no records, yet both titles come back after the password: the reopen
        // restored them from memory, not from the file.
        QCOMPARE(Titles(m_doc->Tree()), (QStringList{"Bank", "Mine"}));
    }

    // Both ways of refusing the prompt: a cancel (empty answer), and three wrong passwords that
    // use up the answers.
    void aRefusedReopenLeavesNoFileOpen_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("cancelled") << QStringList{""};
        QTest::newRow("three wrong passwords") << QStringList{"a", "b", "c"};
    }

    // The save happens before the prompt whatever the answer. Disk keeps "Bank", while the
    // document, its path and the recent list are all left empty.
    void aRefusedReopenLeavesNoFileOpen() {
        QFETCH(QStringList, answers);
        const QString path = CreateFile();
        AddItem("Bank");
        AnswerPasswords(answers);
        Pass(6);
        Idle().Check();

        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Path().isEmpty());
        QVERIFY(m_doc->Tree().Empty());
        QCOMPARE(m_prompts->log.first(), IdleMessage(5));
        QVERIFY(m_settings->RecentFiles().isEmpty());
        QCOMPARE(Titles(*ReadBack(path, "pw")), QStringList{"Bank"});  // saved all the same
    }

    // A directory at the file's path makes the save fail. The records must stay in memory and
    // hidden at both prompts. The password then shows them, and the three logged messages come in
    // order: save failed, close stopped, records kept hidden.
    void aFailedSaveKeepsTheRecordsHiddenUntilThePassword() {
        const QString path = CreateFile("unsaved.qlk");
        AddItem("Bank");
        // A directory where the file was: no write can replace it.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));

        bool hiddenAtFirstPrompt = false, heldAtFirstPrompt = false;
        m_driver->WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* d) {
            hiddenAtFirstPrompt = RecordsHidden();
            heldAtFirstPrompt = Titles(m_doc->Tree()) == QStringList{"Bank"};
            ClickCancel(d);  // then "lose the changes?" is answered No: asked again
        });
        bool hiddenAtSecondPrompt = false;
        m_driver->WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* d) {
            hiddenAtSecondPrompt = RecordsHidden();
            LineEditOf(d, "password")->setText("pw");
            ClickOk(d);
        });
        Pass(6);
        Idle().Check();

        QVERIFY(hiddenAtFirstPrompt);
        QVERIFY(heldAtFirstPrompt);
        QVERIFY(hiddenAtSecondPrompt);
        QVERIFY(!RecordsHidden());
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(m_doc->Path(), path);
        QCOMPARE(Titles(m_doc->Tree()), QStringList{"Bank"});
        QCOMPARE(m_prompts->log.size(), 3);
        QVERIFY(m_prompts->log[0].startsWith("stop: The file could not be saved: "));
        QVERIFY(m_prompts->log[1].startsWith("stop: The open file was to be closed"));
        QVERIFY(m_prompts->log[2].startsWith("ask: The records stay hidden"));

        // Now the records can go elsewhere.
        const QString elsewhere = Path("rescued.qlk");
        // The scripted prompts give this path to the Save As file chooser, and ReadBack proves the
        // kept records reach it.
        m_prompts->files << elsewhere;
        m_frame->OnCommand(ID_SAVE_AS);
        QCOMPARE(Titles(*ReadBack(elsewhere, "pw")), QStringList{"Bank"});
    }

    // Here the "lose the changes?" question is answered yes, so the cancelled prompt ends with no
    // file and no records. The views are no longer hidden, since nothing is left to hide.
    void theRecordsOfAFailedSaveCanBeGivenUp() {
        const QString path = CreateFile("given-up.qlk");
        AddItem("Bank");
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        m_prompts->yes << true;
        AnswerPasswords({""});
        Pass(6);
        Idle().Check();

        QVERIFY(!m_doc->IsOpen());
        QVERIFY(m_doc->Tree().Empty());
        QVERIFY(!RecordsHidden());
    }

    // One row per reason, each with its own first line before kClosed. Switched off: nothing is
    // shown and nothing closes.
    void theScreenLockClosesTheFile_data() {
        QTest::addColumn<bool>("onLock");
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<QString>("message");  // empty: the file stays open
        QTest::newRow("screen locked")
            << true << false << "warn: The screen was locked.\n\n" + kClosed;
        QTest::newRow("going to sleep")
            << true << true << "warn: The computer went to sleep.\n\n" + kClosed;
        QTest::newRow("switched off") << false << false << QString();
    }

    // The test emits the listener's signal itself. When closing, "Bank" is saved before the close;
    // when switched off, disk keeps only what CreateFile wrote, which has no titles.
    void theScreenLockClosesTheFile() {
        QFETCH(bool, onLock);
        QFETCH(bool, sleep);
        QFETCH(QString, message);
        Idle().SetCloseOnLock(onLock);
        const QString path = CreateFile();
        AddItem("Bank");
        QSignalSpy closed(m_doc.get(), &PasswordDocument::closed);
        if (!message.isEmpty())
            AnswerPasswords({"pw"});

        ScreenLockListener& listener = Idle().LockListener();
        if (sleep)
            emit listener.aboutToSleep();
        else
            emit listener.screenLocked();

        QCOMPARE(closed.count(), message.isEmpty() ? 0 : 1);
        QCOMPARE(m_prompts->log, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(m_doc->IsOpen());
        QCOMPARE(Titles(*ReadBack(path, "pw")),
                 message.isEmpty() ? QStringList() : QStringList{"Bank"});
    }

    // The check runs while the change-password dialog is open. The close is only marked pending,
    // and the dialog is cancelled, so "new" is never applied. Events processed back in the main
    // loop carry out the close and reopen with "pw".
    void dialogsOpenAtTheLimitAreCancelledFirst() {
        const QString path = CreateFile();
        bool stillOpenUnderTheDialog = false;
        m_driver->WhenOpen<CChangePasswordDlg>([&](CChangePasswordDlg* d) {
            LineEditOf(d, "oldPassword")->setText("pw");
            LineEditOf(d, "newPassword")->setText("new");
            LineEditOf(d, "confirmPassword")->setText("new");
            Pass(6);
            Idle().Check();
            // The dialog goes first; the file is not closed under its feet.
            stillOpenUnderTheDialog = m_doc->IsOpen() && Idle().IsClosePending();
        });
        AnswerPasswords({"pw"});
        m_frame->OnCommand(ID_CHANGE_PASSWORD);
        QVERIFY(stillOpenUnderTheDialog);
        // Still waiting once the dialog's caller has finished.
        QVERIFY(m_doc->IsOpen());
        QVERIFY(Idle().IsClosePending());
        QCOMPARE(m_doc->Settings().masterPassword, std::string("pw"));

        QCoreApplication::processEvents();  // back in the main loop: the close goes ahead
        QVERIFY(!Idle().IsClosePending());
        QCOMPARE(m_prompts->log, QStringList{IdleMessage(5)});
        QVERIFY(m_doc->IsOpen());  // reopened with the old password
        QCOMPARE(m_doc->Path(), path);
    }

    // Saving 0 and 35 first gives a byte-for-byte baseline of the settings file. Cancel must leave
    // those bytes and the monitor untouched. OK with "20 minutes" must both write 20 (its leading
    // digits) and apply it.
    void thePreferenceDialogWritesOnOkOnly() {
        Idle().SetTimeout(0, 35);
        const QByteArray before = [&] {
            m_settings->SaveTimeoutSettings(0, 35);
            QFile file(Path("Quillock.conf"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        bool shown = false, enabling = false;
        RunPreference([&](CAppPreferenceDlg* d) {
            auto* box = d->findChild<QCheckBox*>("enableTimeout");
            auto* minutes = d->findChild<QComboBox*>("minutes");
            // The dialog must show the current values: limit off, "35" in a disabled minutes box,
            // close-on-lock off, and an OK button with a drawn border.
            shown = !box->isChecked() && minutes->currentText() == "35" && !minutes->isEnabled() &&
                    !d->findChild<QCheckBox*>("closeOnLock")->isChecked() &&
                    d->findChild<CGuiButton*>("ok")->styleBorder() == CGuiButton::kBorderDrawn;
            box->setChecked(true);
            // Ticking the box must enable the minutes box straight away, before OK.
            enabling = minutes->isEnabled();
            minutes->setCurrentText("20");
            Click(d, "cancel");
        });
        QVERIFY(shown);
        QVERIFY(enabling);
        QFile file(Path("Quillock.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(Idle().TimeoutEnabled(), 0);
        QCOMPARE(Idle().TimeoutMinutes(), 35);

        RunPreference([&](CAppPreferenceDlg* d) {
            d->findChild<QCheckBox*>("enableTimeout")->setChecked(true);
            d->findChild<QComboBox*>("minutes")->setCurrentText("20 minutes");
            d->findChild<QCheckBox*>("closeOnLock")->setChecked(true);
            Click(d, "ok");
        });
        // A new AppSettings on the same files reads back what OK wrote, rather than what the
        // monitor holds.
        AppSettings reread(Path("Quillock.conf"), Path("BVQuillock.ini"));
        int enabled = -1, minutes = -1;
        reread.LoadTimeoutSettings(enabled, minutes);
        QCOMPARE(enabled, 1);
        QCOMPARE(minutes, 20);
        QCOMPARE(reread.GetCloseOnLock(), 1);
        QCOMPARE(Idle().TimeoutEnabled(), 1);
        QCOMPARE(Idle().TimeoutMinutes(), 20);
        QVERIFY(Idle().CloseOnLock());
    }

    void minutesAreTheLeadingDigits() {
        // Spaces before the digits are skipped and text after them is ignored. No digits, or a
        // leading minus, gives 0. A number too big for int stops at its largest value.
        const std::pair<const char*, int> cases[] = {
            {"45", 45}, {" 7 min", 7}, {"abc", 0},
            {"", 0},    {"-5", 0},     {"99999999999", std::numeric_limits<int>::max()}};
        for (const auto& [text, minutes] : cases)
            QCOMPARE(CAppPreferenceDlg::ParseMinutes(text), minutes);
    }
};

QTEST_MAIN(IdleTimeoutTest)
#include "IdleTimeoutTest.moc"
