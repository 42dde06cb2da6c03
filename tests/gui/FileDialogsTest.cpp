// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <string>

#include <memory>

#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "dialogs/FieldCheck.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/AppPaths.h"
#include "document/FileText.h"
#include "store/HintQuestions.h"
#include "support/DialogTestSupport.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// Each message is the exact log entry the tests expect from the prompts, with its kind ("info:" or
// "stop:") as a prefix. kTooMany appears in place of the third wrong-password or wrong-answer
// message.
const QString kWrongPassword = "info: You have entered a Wrong Password.";
const QString kWrongAnswer = "info: Answer to the Hint Question is wrong.";
const QString kTooMany = "stop: Too many attempts, unauthorized user !";

// Stored bytes in the file's code page: "Grüße1" and "Blauwal-Ö".
const std::string kPassword =
    "Gr\xFC\xDF"
    "e1";
// kPassword and kAnswer are the stored forms of kTypedPassword and kTypedAnswer. The tests type
// the QString form and compare what the dialogs return against these std::string forms, so any
// difference in how typed text is converted makes a test fail.
const std::string kAnswer = "Blauwal-\xD6";
const QString kTypedPassword = QString::fromUtf8("Grüße1");
const QString kTypedAnswer = QString::fromUtf8("Blauwal-Ö");

// Every prompt test opens these settings: password kPassword, the pet question and kAnswer.
// changePassword and changeHint copy them to build the expected settings, so only the field under
// test may differ afterwards.
FileSettings ProtectedFile() {
    return FileSettings::NewFile(kPassword, "What is your pet's name?", kAnswer);
}

}  // namespace

// Qt Test runs each private slot in declaration order. A slot whose name ends in _data only builds
// rows; the slot of the same name without that suffix then runs once per row and reads the columns
// with QFETCH.
class FileDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();

    void passwordPromptGivesThreeAttempts_data();
    void passwordPromptGivesThreeAttempts();
    void passwordPromptKeys();
    void hintRecovery_data();
    void hintRecovery();
    void unstorableTextIsRefusedWithoutCostingAnAttempt();
    void refusedFieldGetsTheFocusBack_data();
    void refusedFieldGetsTheFocusBack();

    void newFileChecksPathThenConfirmation_data();
    void newFileChecksPathThenConfirmation();
    void newFileAcceptsEmptyPasswordAndHint();
    void newFileSealsUnlessTheBoxIsCleared_data();
    void newFileSealsUnlessTheBoxIsCleared();
    void masterPasswordShowsItsStrengthAndAVeryWeakOneIsConfirmed_data();
    void masterPasswordShowsItsStrengthAndAVeryWeakOneIsConfirmed();
    void hintQuestionNeedsItsAnswer_data();
    void hintQuestionNeedsItsAnswer();
    void questionBoxesOfferTheHintList();

    void changePassword_data();
    void changePassword();
    void changeHint_data();
    void changeHint();

    void loadFromTemplateWantsBothPaths();
};

// Runs once before every other slot. If the QVERIFY fails, Qt Test skips the rest of the slots,
// because hintRecovery, questionBoxesOfferTheHintList and the new-file tests all read the question
// list.
void FileDialogsTest::initTestCase() {
    // The question boxes read the list in use; make sure there is one.
    EnsureHintQuestionFile(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                           QFile::encodeName(DataDirectory()).toStdString());
    QVERIFY(!CHintQuestionDlg::LoadQuestionList().isEmpty());
}

// typed holds one entry per OK press. opened is what the prompt must return. log is the full list
// of messages expected, in order.
void FileDialogsTest::passwordPromptGivesThreeAttempts_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("right at once") << QStringList{kTypedPassword} << true << QStringList{};
    // A password that differs only in case is refused and costs one attempt before the right one
    // opens the file.
    QTest::newRow("case matters, then right")
        << QStringList{QString::fromUtf8("grüße1"), kTypedPassword} << true
        << QStringList{kWrongPassword};
    // An empty field and a near-miss spelling each count as an attempt, so the right password
    // still gets in on the third press.
    QTest::newRow("right at the third try")
        << QStringList{"", QString::fromUtf8("Grüsse1"), kTypedPassword} << true
        << QStringList{kWrongPassword, kWrongPassword};
    // The third wrong press logs kTooMany instead of a third kWrongPassword, and the prompt
    // returns false.
    QTest::newRow("three wrong") << QStringList{"a", "b", "c"} << false
                                 << QStringList{kWrongPassword, kWrongPassword, kTooMany};
}

// The handler is registered before the prompt runs. The prompt call then blocks in the modal
// dialog until the handler has typed every entry and the dialog closes.
void FileDialogsTest::passwordPromptGivesThreeAttempts() {
    QFETCH(QStringList, typed);
    QFETCH(bool, opened);
    QFETCH(QStringList, log);

    ScriptedPrompts prompts;
    ModalDriver driver;
    QStringList leftInField;
    driver.WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* dialog) {
        QLineEdit* password = LineEditOf(dialog, "password");
        for (const QString& text : typed) {
            password->setText(text);
            ClickOk(dialog);
            // Text is recorded only while the dialog stays open after a press. In "three wrong",
            // the third press closes it, so two entries are recorded, which matches
            // log.count(kWrongPassword) == 2.
            if (dialog->isVisible()) {
                leftInField << password->text();
            }
        }
    });
    QCOMPARE(MakeEnterPasswordPrompt(nullptr, prompts)(ProtectedFile()), opened);
    QVERIFY(!driver.stuck);
    QCOMPARE(prompts.log, log);
    // Every wrong password the dialog survives is wiped from the field.
    QCOMPARE(leftInField, QStringList(log.count(kWrongPassword), QString()));
}

void FileDialogsTest::passwordPromptKeys() {
    ScriptedPrompts prompts;
    ModalDriver driver;
    // The same prompt object is called twice below, each time with a new handler registered for
    // the dialog.
    const PasswordPrompt prompt = MakeEnterPasswordPrompt(nullptr, prompts);

    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool hintShown = false;
    driver.WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* dialog) {
        QLineEdit* password = LineEditOf(dialog, "password");
        // Echo mode, the hint button and the focus are read before typing, because the Return key
        // closes the dialog.
        echo = password->echoMode();
        hintShown = dialog->findChild<QPushButton*>("hint")->isVisible();
        QCOMPARE(dialog->focusWidget(), password);
        password->setText(kTypedPassword);
        // Return in the field accepts the dialog just as OK does, so the prompt returns true.
        QTest::keyClick(password, Qt::Key_Return);
    });
    QVERIFY(prompt(ProtectedFile()));
    QCOMPARE(echo, QLineEdit::Password);
    QVERIFY(hintShown);

    driver.WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* dialog) {
        LineEditOf(dialog, "password")->setText(kTypedPassword);
        // Escape rejects the dialog even though the right password is typed. The empty log shows
        // that cancelling logs nothing and costs no attempt.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!prompt(ProtectedFile()));
    QVERIFY(!driver.stuck);
    QVERIFY(prompts.log.isEmpty());
}

void FileDialogsTest::hintRecovery_data() {
    QTest::addColumn<QStringList>("answers");  // "<cancel>" presses Cancel
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("log");

    // A right answer shows the stored password in an info message, and the prompt then returns
    // true without the password being typed.
    const QString shown = QString::fromUtf8("info: Your Password is \n\"Grüße1\"");
    QTest::newRow("right answer") << QStringList{kTypedAnswer} << true << QStringList{shown};
    QTest::newRow("case matters, then right")
        << QStringList{QString::fromUtf8("blauwal-ö"), kTypedAnswer} << true
        << QStringList{kWrongAnswer, shown};
    // The hint answer has the same three-attempt limit as the password. An empty answer counts as
    // a wrong one.
    QTest::newRow("three wrong") << QStringList{"", "x", "y"} << false
                                 << QStringList{kWrongAnswer, kWrongAnswer, kTooMany};
    // Cancelling the hint dialog after one wrong answer leaves exactly one message in the log, and
    // the prompt returns false.
    QTest::newRow("cancelled after a wrong one")
        << QStringList{"x", "<cancel>"} << false << QStringList{kWrongAnswer};
}

void FileDialogsTest::hintRecovery() {
    QFETCH(QStringList, answers);
    QFETCH(bool, opened);
    QFETCH(QStringList, log);

    ScriptedPrompts prompts;
    ModalDriver driver;
    QString questionShown;
    bool questionLocked = false;
    QStringList leftInField;
    // The hint handler is registered inside the password handler, just before the hint button is
    // clicked, so it is in place when that click opens the hint dialog.
    driver.WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* dialog) {
        driver.WhenOpen<CHintQuestionDlg>([&](CHintQuestionDlg* hint) {
            QComboBox* box = QuestionBox(hint);
            questionShown = box->currentText();
            // In answer mode the box shows the file's question and is disabled, so only the answer
            // can be typed.
            questionLocked = !box->isEnabled();
            QLineEdit* answer = LineEditOf(hint, "answer");
            // The answer field must start empty.
            QCOMPARE(answer->text(), QString());
            for (const QString& text : answers) {
                if (text == "<cancel>") {
                    ClickCancel(hint);
                    break;
                }
                answer->setText(text);
                ClickOk(hint);
                // Same rule as passwordPromptGivesThreeAttempts: only answers the dialog survives
                // are recorded, so leftInField holds one entry per kWrongAnswer in log.
                if (hint->isVisible()) {
                    leftInField << answer->text();
                }
            }
        });
        Click(dialog, "hint");
    });
    QCOMPARE(MakeEnterPasswordPrompt(nullptr, prompts)(ProtectedFile()), opened);
    QVERIFY(!driver.stuck);
    QCOMPARE(prompts.log, log);
    QCOMPARE(questionShown, QString("What is your pet's name?"));
    QVERIFY(questionLocked);
    // Each refused answer must have been wiped. In "three wrong", answers "", "x" and "y" give two
    // kWrongAnswer entries and two empty strings.
    QCOMPARE(leftInField, QStringList(log.count(kWrongAnswer), QString()));
}

void FileDialogsTest::unstorableTextIsRefusedWithoutCostingAnAttempt() {
    ScriptedPrompts prompts;
    // The dialog is built directly and shown without exec(), so ClickOk returns at once and the
    // test can inspect the dialog between presses.
    CEnterPasswordDlg dialog(prompts);
    dialog.SetExpectedPassword(kPassword);
    dialog.show();
    QLineEdit* password = LineEditOf(&dialog, "password");

    // The tick character cannot be held in the stored form. It is refused with its own message,
    // and attempts() stays 0, so the refusal does not count against the limit.
    password->setText(QString::fromUtf8("Grüße1✓"));
    ClickOk(&dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.attempts(), 0);
    QCOMPARE(prompts.log, QStringList{"info: " + UnstorableTextMessage("password")});

    password->setText(kTypedPassword);
    ClickOk(&dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // After a right password, password() returns the stored form, which equals kPassword byte for
    // byte.
    QCOMPARE(dialog.password(), kPassword);

    // A question the file could not hold is refused before the file is made.
    prompts.log.clear();
    // prompts.files queues the path the next browse receives. The browse itself logs the "save:"
    // entry that opens the expected log.
    prompts.files = QStringList{"/tmp/new.qlk"};
    CNewFileDlg newFile(prompts);
    newFile.show();
    Click(&newFile, "browse");
    // The pizza character cannot be stored either, so the question is refused even though no
    // password was typed.
    QuestionBox(&newFile)->setEditText(QString::fromUtf8("Lieblingsessen 🍕?"));
    ClickOk(&newFile);
    QVERIFY(newFile.isVisible());
    QCOMPARE(prompts.log, (QStringList{"save: Password Files (*.qlk) .qlk",
                                       "info: " + UnstorableTextMessage("hint question")}));
}

void FileDialogsTest::refusedFieldGetsTheFocusBack_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("typed");  // "field=text", filled in in this order
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");  // the field that has the focus afterwards
    QTest::addColumn<bool>("selected");  // its text selected, to be typed over
    QTest::addColumn<QString>("left");   // its text afterwards

    // The tick character is the unstorable text used in each row. The rows show the pattern: an
    // unstorable refusal usually selects the text to be typed over, while a wrong password or
    // answer empties the field and leaves nothing selected.
    const QString tick = QString::fromUtf8("✓");
    const auto unstorable = [](const char* what) {
        return "info: " + UnstorableTextMessage(QString::fromLatin1(what));
    };
    QTest::newRow("enter: unstorable password")
        << "enter" << QStringList{"password=" + tick} << unstorable("password") << "password"
        << true << tick;
    // A wrong password empties the field, so nothing can be selected and the text left is empty.
    QTest::newRow("enter: wrong password") << "enter" << QStringList{"password=x"} << kWrongPassword
                                           << "password" << false << QString();
    QTest::newRow("change: unstorable old password")
        << "change" << QStringList{"oldPassword=" + tick} << unstorable("old password")
        << "oldPassword" << true << tick;
    // A later field is checked only after earlier ones pass, so the old password is typed
    // correctly first.
    QTest::newRow("change: unstorable new password")
        << "change" << QStringList{"oldPassword=" + kTypedPassword, "newPassword=" + tick}
        << unstorable("new password") << "newPassword" << true << tick;
    QTest::newRow("change: unstorable confirmation")
        << "change"
        << QStringList{"oldPassword=" + kTypedPassword, "newPassword=n", "confirmPassword=" + tick}
        << unstorable("confirm new password") << "confirmPassword" << true << tick;
    // The question field is the editable combo box, typed through setEditText. Its line edit keeps
    // the tick but is not selected.
    QTest::newRow("hint set: unstorable question")
        << "hint set" << QStringList{"question=" + tick} << unstorable("hint question")
        << "question" << false << tick;
    QTest::newRow("hint set: unstorable answer")
        << "hint set" << QStringList{"question=q", "answer=" + tick} << unstorable("hint answer")
        << "answer" << true << tick;
    QTest::newRow("hint answer: unstorable answer")
        << "hint answer" << QStringList{"answer=" + tick} << unstorable("hint answer") << "answer"
        << true << tick;
    QTest::newRow("hint answer: wrong answer") << "hint answer" << QStringList{"answer=x"}
                                               << kWrongAnswer << "answer" << false << QString();
    // In the new-file dialog, unstorable refusals keep the text without selecting it. Only a
    // mismatched confirmation selects its text.
    QTest::newRow("new file: unstorable password")
        << "new file" << QStringList{"password=" + tick} << unstorable("password") << "password"
        << false << tick;
    QTest::newRow("new file: unstorable confirmation")
        << "new file" << QStringList{"password=p", "confirm=" + tick}
        << unstorable("confirm password") << "confirm" << false << tick;
    QTest::newRow("new file: unstorable answer")
        << "new file" << QStringList{"answer=" + tick} << unstorable("hint answer") << "answer"
        << false << tick;
    QTest::newRow("new file: confirmation differs")
        << "new file" << QStringList{"password=p", "confirm=q"}
        << "info: Password and Confirm Password do not match."
        << "confirm" << true << "q";
}

void FileDialogsTest::refusedFieldGetsTheFocusBack() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, selected);
    QFETCH(QString, left);

    ScriptedPrompts prompts;
    std::unique_ptr<QDialog> shown;
    // The dialog column picks one of four types. startsWith("hint") covers both "hint set" and
    // "hint answer", and set mode is switched on only for "hint set".
    if (dialog == "enter") {
        auto enter = std::make_unique<CEnterPasswordDlg>(prompts);
        enter->SetExpectedPassword(kPassword);
        shown = std::move(enter);
    } else if (dialog == "change") {
        auto change = std::make_unique<CChangePasswordDlg>(prompts);
        change->SetCurrentPassword(kPassword);
        shown = std::move(change);
    } else if (dialog.startsWith("hint")) {
        auto hint = std::make_unique<CHintQuestionDlg>(prompts);
        hint->SetSetMode(dialog == "hint set");
        hint->SetExpectedAnswer(kAnswer);
        shown = std::move(hint);
    } else {
        shown = std::make_unique<CNewFileDlg>(prompts);
        // The file path is queued before the browse click below.
        prompts.files = QStringList{"/tmp/new.qlk"};
    }
    shown->show();
    // The new-file dialog needs a path before it checks the fields. The browse entry is then
    // cleared from the log so only the refusal message remains.
    if (dialog == "new file") {
        Click(shown.get(), "browse");
        prompts.log.clear();
    }
    for (const QString& entry : typed) {
        // section('=', 1) returns everything after the first '=', so the text part could itself
        // contain '='.
        const QString name = entry.section('=', 0, 0);
        const QString text = entry.section('=', 1);
        if (name == "question") {
            QuestionBox(shown.get())->setEditText(text);
        } else {
            // Object names are ASCII, so toLatin1 gives the name LineEditOf looks up.
            LineEditOf(shown.get(), name.toLatin1().constData())->setText(text);
        }
    }
    ClickOk(shown.get());

    QVERIFY(shown->isVisible());
    QCOMPARE(prompts.log, QStringList{message});
    QWidget* field = shown->findChild<QWidget*>(focus);
    QVERIFY(field != nullptr);
    QWidget* focused = shown->focusWidget();
    // isAncestorOf accepts a focus inside the field, which is where it lands when the field is a
    // combo box and its inner line edit holds the focus.
    QVERIFY(focused == field || field->isAncestorOf(focused));
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (edit == nullptr) {
        // For the question field, the selection and text live in the combo box's own line edit.
        edit = qobject_cast<QComboBox*>(field)->lineEdit();
    }
    QCOMPARE(edit->hasSelectedText(), selected);
    QCOMPARE(edit->text(), left);
}

void FileDialogsTest::newFileChecksPathThenConfirmation_data() {
    QTest::addColumn<bool>("templateFlag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("browse");
    QTest::addColumn<QString>("path");

    // The template flag changes only the window title and the file filter used by browse; the
    // checks are the same.
    QTest::newRow("password file") << false << "New Quillock File"
                                   << "save: Password Files (*.qlk) .qlk"
                                   << "/home/me/safe.qlk";
    QTest::newRow("template") << true << "New Quillock Template"
                              << "save: Password Template Files (*.qlt) .qlt"
                              << "/home/me/start.qlt";
}

void FileDialogsTest::newFileChecksPathThenConfirmation() {
    QFETCH(bool, templateFlag);
    QFETCH(QString, title);
    QFETCH(QString, browse);
    QFETCH(QString, path);

    ScriptedPrompts prompts;
    ModalDriver driver;
    prompts.files = QStringList{path};
    QString titleShown;
    QStringList keptAfterMismatch;
    driver.WhenOpen<CNewFileDlg>([&](CNewFileDlg* dialog) {
        titleShown = dialog->windowTitle();
        LineEditOf(dialog, "password")->setText(kTypedPassword);
        LineEditOf(dialog, "confirm")->setText(kTypedPassword);
        // Both passwords match, but the path is still empty. The first refusal is about the path,
        // which shows the path is checked before the confirmation.
        ClickOk(dialog);  // no path yet

        Click(dialog, "browse");
        LineEditOf(dialog, "confirm")->setText(QString::fromUtf8("Grüße2"));
        ClickOk(dialog);  // confirmation differs
        // After a mismatch, the new-file dialog keeps the path and both passwords as typed, unlike
        // the change-password dialog, which empties its new fields.
        keptAfterMismatch << LineEditOf(dialog, "path")->text() << LineEditOf(dialog, "password")->text()
                          << LineEditOf(dialog, "confirm")->text();

        LineEditOf(dialog, "confirm")->setText(kTypedPassword);
        QuestionBox(dialog)->setEditText(QString::fromUtf8("Name of my first bike?"));
        LineEditOf(dialog, "answer")->setText(kTypedAnswer);
        ClickOk(dialog);
    });
    // RunNewFileDialog returns an empty optional when cancelled (see
    // newFileAcceptsEmptyPasswordAndHint) and the chosen values otherwise.
    const auto choice = RunNewFileDialog(nullptr, prompts, templateFlag);
    QVERIFY(!driver.stuck);

    QCOMPARE(titleShown, title);
    QCOMPARE(prompts.log,
             (QStringList{"info: Please browse and enter a new file to be saved.", browse,
                          "info: Password and Confirm Password do not match."}));
    QCOMPARE(keptAfterMismatch, (QStringList{path, kTypedPassword, QString::fromUtf8("Grüße2")}));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->path, path);
    // The choice carries stored forms: the typed password arrives as kPassword and the typed
    // answer as kAnswer.
    QCOMPARE(choice->password, kPassword);
    QCOMPARE(choice->question, std::string("Name of my first bike?"));
    QCOMPARE(choice->answer, kAnswer);
}

void FileDialogsTest::newFileAcceptsEmptyPasswordAndHint() {
    ScriptedPrompts prompts;
    ModalDriver driver;
    // The second browse receives an empty string, which counts as a cancelled browse and leaves
    // the first path in place.
    prompts.files = QStringList{"/home/me/open.qlk", QString()};
    prompts.yes = {true};  // keep the empty, very weak password
    driver.WhenOpen<CNewFileDlg>([&](CNewFileDlg* dialog) {
        Click(dialog, "browse");
        Click(dialog, "browse");  // a cancelled second browse keeps the first choice
        ClickOk(dialog);
    });
    const auto choice = RunNewFileDialog(nullptr, prompts, false);
    // Only one question is asked, the one about the very weak empty password. An empty question
    // with an empty answer passes without any message.
    QCOMPARE(prompts.log.filter("ask: ").size(), 1);
    QVERIFY(choice.has_value());
    QCOMPARE(choice->path, QString("/home/me/open.qlk"));
    QVERIFY(choice->password.empty() && choice->question.empty() && choice->answer.empty());

    // Cancel makes RunNewFileDialog return an empty optional.
    driver.WhenOpen<CNewFileDlg>([&](CNewFileDlg* dialog) { ClickCancel(dialog); });
    QVERIFY(!RunNewFileDialog(nullptr, prompts, false).has_value());
    QVERIFY(!driver.stuck);
}

void FileDialogsTest::newFileSealsUnlessTheBoxIsCleared_data() {
    QTest::addColumn<bool>("setting");  // what the settings say of new files
    QTest::addColumn<bool>("tick");     // what the user leaves in the box
    QTest::newRow("default") << true << true;
    QTest::newRow("box cleared") << true << false;
    QTest::newRow("setting off") << false << false;
    QTest::newRow("setting off, box ticked") << false << true;
}

void FileDialogsTest::newFileSealsUnlessTheBoxIsCleared() {
    QFETCH(bool, setting);
    QFETCH(bool, tick);

    ScriptedPrompts prompts;
    ModalDriver driver;
    prompts.files = QStringList{"/home/me/new.qlk"};
    // Starts as the opposite of setting, so the comparison below fails if the handler never ran.
    bool shownTicked = !setting;
    QString note;
    driver.WhenOpen<CNewFileDlg>([&](CNewFileDlg* dialog) {
        auto* box = dialog->findChild<QCheckBox*>("seal");
        shownTicked = box->isChecked();
        QCOMPARE(box->text(),
                 QString("Protect with strong encryption (only Quillock can open the file)"));
        note = dialog->findChild<QLabel*>("sealNote")->text();
        // The box is set before browsing and typing, so the choice reflects what the user leaves
        // in it, whatever the setting was.
        box->setChecked(tick);
        Click(dialog, "browse");
        LineEditOf(dialog, "password")->setText(kTypedPassword);
        LineEditOf(dialog, "confirm")->setText(kTypedPassword);
        ClickOk(dialog);
    });
    // The fourth argument passes the setting that decides whether the box starts ticked.
    const auto choice = RunNewFileDialog(nullptr, prompts, false, setting);
    QVERIFY(!driver.stuck);
    QCOMPARE(shownTicked, setting);
    QVERIFY(note.contains("Windows program cannot open sealed files"));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->sealed, tick);
    // Without a word from the caller the box is ticked.
    QVERIFY(CNewFileDlg(prompts).sealed());
}

void FileDialogsTest::masterPasswordShowsItsStrengthAndAVeryWeakOneIsConfirmed_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("new file") << "new file";
    QTest::newRow("change password") << "change";
}

// The meter follows the typing; a very weak password is asked about once: No goes back to the
// field, Yes keeps it.
void FileDialogsTest::masterPasswordShowsItsStrengthAndAVeryWeakOneIsConfirmed() {
    QFETCH(QString, dialog);
    const bool newFile = dialog == "new file";
    // The same check runs on both dialogs, which name their password and confirmation fields
    // differently.
    const char* passwordField = newFile ? "password" : "newPassword";
    const char* confirmField = newFile ? "confirm" : "confirmPassword";

    ScriptedPrompts prompts;
    prompts.files = QStringList{"/home/me/new.qlk"};
    std::unique_ptr<QDialog> shown;
    if (newFile) {
        shown = std::make_unique<CNewFileDlg>(prompts);
    } else {
        auto change = std::make_unique<CChangePasswordDlg>(prompts);
        change->SetCurrentPassword(kPassword);
        shown = std::move(change);
    }
    shown->show();
    // Each dialog first needs what it checks before the password: a path for a new file, and the
    // right old password for a change.
    if (newFile) {
        Click(shown.get(), "browse");
    } else {
        LineEditOf(shown.get(), "oldPassword")->setText(kTypedPassword);
    }
    auto* rating = shown->findChild<QLabel*>("strength");
    auto* bar = shown->findChild<QProgressBar*>("strengthBar");
    QVERIFY(rating != nullptr && bar != nullptr);
    // The rating label is empty until something is typed.
    QCOMPARE(rating->text(), QString());

    QLineEdit* password = LineEditOf(shown.get(), passwordField);
    // The rating follows each change to the text. The bar is only checked relative to the strong
    // value: "pw" must give a lower bar than "hv7-Qm2#Lp".
    password->setText("hv7-Qm2#Lp");
    QCOMPARE(rating->text(), QString("strong"));
    const int strongBar = bar->value();
    password->setText("pw");
    QCOMPARE(rating->text(), QString("very weak"));
    QVERIFY(bar->value() < strongBar);

    LineEditOf(shown.get(), confirmField)->setText("pw");
    prompts.log.clear();
    // prompts.yes supplies the answer to the next question; false answers No.
    prompts.yes = {false};
    ClickOk(shown.get());
    QVERIFY(shown->isVisible());
    QCOMPARE(prompts.log, QStringList{"ask: " + kVeryWeakPasswordQuestion});
    // After No, the focus goes back to the new password with its text selected, ready to be typed
    // over.
    QCOMPARE(shown->focusWidget(), password);
    QVERIFY(password->hasSelectedText());

    prompts.log.clear();
    // The log was cleared, so the single "ask:" counted below is the question asked again on this
    // second OK. Yes keeps the password and accepts the dialog.
    prompts.yes = {true};
    ClickOk(shown.get());
    QCOMPARE(shown->result(), int(QDialog::Accepted));
    QCOMPARE(prompts.log.filter("ask: ").size(), 1);
}

void FileDialogsTest::hintQuestionNeedsItsAnswer_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    // The rows set the rule: a non-blank question needs an answer. A question of only spaces
    // counts as none, and leaving both empty is accepted.
    QTest::newRow("new file: question alone") << "new file"
                                              << "Pet?"
                                              << "" << false;
    QTest::newRow("new file: both") << "new file"
                                    << "Pet?"
                                    << "Rex" << true;
    QTest::newRow("new file: neither") << "new file"
                                       << ""
                                       << "" << true;
    QTest::newRow("new file: blank question") << "new file"
                                              << "  "
                                              << "" << true;
    QTest::newRow("change hint: question alone") << "hint set"
                                                 << "Pet?"
                                                 << "" << false;
    QTest::newRow("change hint: both") << "hint set"
                                       << "Pet?"
                                       << "Rex" << true;
    QTest::newRow("change hint: neither") << "hint set"
                                          << ""
                                          << "" << true;
}

void FileDialogsTest::hintQuestionNeedsItsAnswer() {
    QFETCH(QString, dialog);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, accepted);

    ScriptedPrompts prompts;
    prompts.files = QStringList{"/home/me/new.qlk"};
    std::unique_ptr<QDialog> shown;
    if (dialog == "new file") {
        shown = std::make_unique<CNewFileDlg>(prompts);
    } else {
        auto hint = std::make_unique<CHintQuestionDlg>(prompts);
        hint->SetSetMode(true);
        shown = std::move(hint);
    }
    shown->show();
    if (dialog == "new file") {
        Click(shown.get(), "browse");
        // A matching strong password keeps the very-weak question out of the way, so only the hint
        // check can refuse.
        LineEditOf(shown.get(), "password")->setText("hv7-Qm2#Lp");
        LineEditOf(shown.get(), "confirm")->setText("hv7-Qm2#Lp");
    }
    // Clearing the log drops the browse entry, so the log holds only the hint message or nothing.
    prompts.log.clear();
    QuestionBox(shown.get())->setEditText(question);
    LineEditOf(shown.get(), "answer")->setText(answer);
    ClickOk(shown.get());

    QCOMPARE(shown->result() == QDialog::Accepted, accepted);
    QCOMPARE(prompts.log,
             accepted ? QStringList() : QStringList{"info: " + kHintWithoutAnswerMessage});
    if (!accepted) {
        QVERIFY(shown->isVisible());
        // A refusal puts the focus on the answer field, the one still missing.
        QCOMPARE(shown->focusWidget(), LineEditOf(shown.get(), "answer"));
    }
}

// The new-file box lists the questions in file order. The set-mode box lists them sorted without
// regard to case. Both start with empty text.
void FileDialogsTest::questionBoxesOfferTheHintList() {
    const QStringList list = CHintQuestionDlg::LoadQuestionList();
    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    };

    ScriptedPrompts prompts;
    CNewFileDlg newFile(prompts);
    QComboBox* newFileBox = QuestionBox(&newFile);
    QCOMPARE(items(newFileBox), list);
    QVERIFY(newFileBox->isEditable() && newFileBox->isEnabled());
    QCOMPARE(newFileBox->currentText(), QString());

    CHintQuestionDlg setMode(prompts);
    setMode.SetSetMode(true);
    QComboBox* setBox = QuestionBox(&setMode);
    QCOMPARE(items(setBox), sorted);
    QVERIFY(setBox->isEditable() && setBox->isEnabled());
    QCOMPARE(setBox->currentText(), QString());
    // Picking a listed question takes it as it is.
    setBox->setCurrentIndex(1);
    LineEditOf(&setMode, "answer")->setText("Rex");
    setMode.show();
    // The dialog is shown first so ClickOk acts on a visible dialog, as in the other direct tests.
    ClickOk(&setMode);
    QCOMPARE(FromFileText(setMode.question()), sorted.at(1));
}

void FileDialogsTest::changePassword_data() {
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("newAndConfirm");  // pairs, tried in turn
    QTest::addColumn<bool>("changed");
    QTest::addColumn<std::string>("password");
    QTest::addColumn<QStringList>("log");

    const QString mismatch = "info: The new password and confirm new password do not match.";
    const QString done = "info: Password has been changed successfully.";
    // A wrong old password ends the dialog after the first pair with one message. The password
    // column equals kPassword, meaning the settings stay unchanged.
    QTest::newRow("wrong old password ends at once")
        << QString::fromUtf8("grüße1") << QStringList{"n", "n"} << false << kPassword
        << QStringList{kWrongPassword};
    // "one" and "One" differ only in case, so they count as a mismatch. The password column holds
    // the stored form expected from the typed "Neu-€".
    QTest::newRow("mismatch, then changed")
        << kTypedPassword
        << QStringList{"one", "One", QString::fromUtf8("Neu-€"), QString::fromUtf8("Neu-€")} << true
        << std::string("Neu-\x80") << QStringList{mismatch, done};
    // An empty new password is very weak. The question is answered Yes through prompts.yes, and
    // the empty string is stored.
    QTest::newRow("empty new password, kept when asked")
        << kTypedPassword << QStringList{"", ""} << true << std::string()
        << QStringList{"ask: " + kVeryWeakPasswordQuestion, done};
}

void FileDialogsTest::changePassword() {
    QFETCH(QString, old);
    QFETCH(QStringList, newAndConfirm);
    QFETCH(bool, changed);
    QFETCH(std::string, password);
    QFETCH(QStringList, log);

    ScriptedPrompts prompts;
    prompts.yes = {true};  // a very weak password is kept once asked
    ModalDriver driver;
    QStringList afterMismatch;
    // The handler is registered for QDialog, and the title check confirms it received the
    // change-password dialog.
    driver.WhenOpen<QDialog>([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Change Password"));
        for (const char* name : {"oldPassword", "newPassword", "confirmPassword"}) {
            QCOMPARE(LineEditOf(dialog, name)->echoMode(), QLineEdit::Password);
        }
        LineEditOf(dialog, "oldPassword")->setText(old);
        // Entries are taken in pairs; with an odd count, the last one is never typed.
        for (int i = 0; i + 1 < newAndConfirm.size(); i += 2) {
            LineEditOf(dialog, "newPassword")->setText(newAndConfirm[i]);
            LineEditOf(dialog, "confirmPassword")->setText(newAndConfirm[i + 1]);
            ClickOk(dialog);
            // A closed dialog means the pair was accepted or the old password failed. An open one
            // means a mismatch, whose fields are recorded.
            if (!dialog->isVisible()) {
                break;
            }
            afterMismatch << LineEditOf(dialog, "oldPassword")->text()
                          << LineEditOf(dialog, "newPassword")->text()
                          << LineEditOf(dialog, "confirmPassword")->text();
            // After a mismatch, the focus returns to the new password field.
            QCOMPARE(dialog->focusWidget(), LineEditOf(dialog, "newPassword"));
        }
    });
    FileSettings settings = ProtectedFile();
    FileSettings expected = settings;
    expected.masterPassword = password;
    // RunChangePassword edits settings in place. Comparing with expected shows that only
    // masterPassword may change, and only in rows that change it.
    QCOMPARE(RunChangePassword(nullptr, prompts, settings), changed);
    QVERIFY(!driver.stuck);
    QCOMPARE(prompts.log, log);
    QVERIFY(settings == expected);
    // A mismatch empties both new fields and keeps the old password.
    for (int i = 0; i < afterMismatch.size(); i += 3) {
        QCOMPARE(afterMismatch.mid(i, 3), (QStringList{old, QString(), QString()}));
    }
}

void FileDialogsTest::changeHint_data() {
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<QString>("question");  // typed into the set-mode box; "<cancel>" cancels
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("log");

    // One wrong password costs one message, then the right one leads to the hint dialog, where the
    // new question and answer are stored.
    QTest::newRow("new hint") << QStringList{"x", kTypedPassword}
                              << QString::fromUtf8("Lieblingsfarbe?") << "Grün" << true
                              << QStringList{kWrongPassword};
    // An empty question with an empty answer is accepted and replaces the file's hint.
    QTest::newRow("empty hint accepted")
        << QStringList{kTypedPassword} << QString() << QString() << true << QStringList{};
    // Cancelling the hint dialog returns false and leaves the settings as they were.
    QTest::newRow("hint dialog cancelled")
        << QStringList{kTypedPassword} << "<cancel>" << QString() << false << QStringList{};
    // Three wrong passwords stop the run before the hint dialog opens, so the settings stay
    // unchanged.
    QTest::newRow("three wrong passwords")
        << QStringList{"a", "b", "c"} << QString() << QString() << false
        << QStringList{kWrongPassword, kWrongPassword, kTooMany};
}

void FileDialogsTest::changeHint() {
    QFETCH(QStringList, passwords);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, changed);
    QFETCH(QStringList, log);

    ScriptedPrompts prompts;
    ModalDriver driver;
    bool hintButtonShown = true;
    bool hintDialogOpened = false;
    QStringList startedWith;
    driver.WhenOpen<CEnterPasswordDlg>([&](CEnterPasswordDlg* dialog) {
        // When the password dialog is used to change the hint, its hint button is hidden; this is
        // checked after the run.
        hintButtonShown = dialog->findChild<QPushButton*>("hint")->isVisible();
        for (const QString& text : passwords) {
            LineEditOf(dialog, "password")->setText(text);
            ClickOk(dialog);
        }
    });
    driver.WhenOpen<CHintQuestionDlg>([&](CHintQuestionDlg* hint) {
        hintDialogOpened = true;
        QComboBox* box = QuestionBox(hint);
        QVERIFY(box->isEnabled());
        // The box and answer are recorded before anything is typed, to show the new hint starts
        // empty.
        startedWith << box->currentText() << LineEditOf(hint, "answer")->text();
        if (question == "<cancel>") {
            ClickCancel(hint);
            return;
        }
        box->setEditText(question);
        LineEditOf(hint, "answer")->setText(answer);
        // Return in the box's line edit accepts the hint dialog just as OK does.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);  // Enter in the box means OK
    });
    FileSettings settings = ProtectedFile();
    FileSettings expected = settings;
    if (changed) {
        // ToFileText returns something that must be dereferenced; the texts in these rows are all
        // storable.
        expected.hintQuestion = *ToFileText(question);
        expected.hintAnswer = *ToFileText(answer);
    }
    QCOMPARE(RunChangeHint(nullptr, prompts, settings), changed);
    QVERIFY(!driver.stuck);
    QCOMPARE(prompts.log, log);
    QVERIFY(!hintButtonShown);
    QVERIFY(settings == expected);
    // The file's current hint is not offered: the new one starts empty.
    QCOMPARE(hintDialogOpened, log.count(kTooMany) == 0);
    // When the hint dialog did open, both the question and the answer started empty.
    if (hintDialogOpened) {
        QCOMPARE(startedWith, (QStringList{QString(), QString()}));
    }
}

void FileDialogsTest::loadFromTemplateWantsBothPaths() {
    ScriptedPrompts prompts;
    ModalDriver driver;
    prompts.files = QStringList{"/home/me/from-template.qlk", "/home/me/family.qlt"};
    // The handler presses OK with no paths, browses for the new file, presses OK again, then
    // browses for the template and accepts. Each early OK logs one info message naming the missing
    // path.
    driver.WhenOpen<QDialog>([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Load From Template"));
        ClickOk(dialog);
        Click(dialog, "browseNewFile");
        ClickOk(dialog);
        // The browsed new-file path stays in its field after the second refusal.
        QCOMPARE(LineEditOf(dialog, "newFilePath")->text(), QString("/home/me/from-template.qlk"));
        Click(dialog, "browseTemplate");
        ClickOk(dialog);
    });
    const auto choice = RunLoadFromTemplateDialog(nullptr, prompts);
    QVERIFY(!driver.stuck);
    QCOMPARE(prompts.log, (QStringList{"info: Please browse and enter a new file to be saved.",
                                       "save: Password Files (*.qlk) .qlk",
                                       "info: Please select a template file.",
                                       "open: Password Template Files (*.qlt) .qlt"}));
    QVERIFY(choice.has_value());
    QCOMPARE(choice->newFilePath, QString("/home/me/from-template.qlk"));
    QCOMPARE(choice->templatePath, QString("/home/me/family.qlt"));

    // Cancel makes RunLoadFromTemplateDialog return an empty optional.
    driver.WhenOpen<QDialog>([&](QDialog* dialog) { ClickCancel(dialog); });
    QVERIFY(!RunLoadFromTemplateDialog(nullptr, prompts).has_value());
}

// QTEST_MAIN supplies main(), which creates the application and runs the slots. The .moc include
// provides the meta-object code that Q_OBJECT needs for a class declared in this .cpp file.
QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
