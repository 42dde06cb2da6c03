// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <set>

#include "commands/CommandIds.h"
#include "dialogs/CPasswordGeneratorDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "support/DialogTestSupport.h"
#include "support/ManualClipboardTimer.h"
#include "widgets/ClipboardService.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// Each prompt appears in the scripted log as its kind, a colon and the text, so these strings are
// compared whole against that log.
const QString kNoGroup = "info: Atleast one criteria should be selected.";
const QString kOutOfRange = "info: The total length must be a whole number from 0 to 256.";

// A dialog over scripted prompts and a clipboard service whose delay the test fires.
struct Generator {
    // The prompts and the clipboard service are declared before the dialog, so they are built
    // before it and destroyed after it; the dialog is given both when it is constructed.
    ScriptedPrompts prompts;
    // A raw pointer is kept so the test can fire the clear delay by hand, while the clipboard
    // service owns the timer through the unique_ptr made on the next line.
    ManualClipboardTimer* timer = new ManualClipboardTimer;
    ClipboardService clipboard{std::unique_ptr<ClipboardTimer>(timer)};
    CPasswordGeneratorDlg dialog{prompts, clipboard};

    // Controls are looked up by object name, so a renamed control makes these helpers return null
    // and the test crash rather than fail cleanly.
    QCheckBox* Box(const QString& name) { return dialog.findChild<QCheckBox*>(name); }
    QString MinimumLabel() { return dialog.findChild<QLabel*>("minimumLength")->text(); }
    QString Password() { return LineEditOf(&dialog, "password")->text(); }
    QString Strength() { return dialog.findChild<QLabel*>("strength")->text(); }
    int StrengthBar() { return dialog.findChild<QProgressBar*>("strengthBar")->value(); }
    // Sets the length box and then clicks Generate, so the dialog validates whatever text is in
    // the box, including blanks or non-numbers.
    void Generate(const QString& length) {
        LineEditOf(&dialog, "length")->setText(length);
        Click(&dialog, "generate");
    }
};

// What the user reads on a control, without the mnemonic marks.
QString Shown(QString text) {
    // A doubled ampersand is a literal '&', so it is parked as \x01 before single mnemonic marks
    // are removed and then put back: "A && &B" becomes "A & B".
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Counts each character of text that occurs anywhere in characters, so repeats in text count every
// time: "aab" against "a" gives 2.
int CountOf(const QString& text, QStringView characters) {
    int count = 0;
    for (QChar c : text)
        count += characters.contains(c);
    return count;
}

}  // namespace

class PasswordGeneratorTest : public QObject {
    Q_OBJECT
  private slots:
    // Checks the initial labels, ticks, length, empty boxes and the minimum label that the three
    // ticked groups produce.
    void opensWithTheStartingValues() {
        Generator g;
        QCOMPARE(g.dialog.windowTitle(), QStringLiteral("Password Generator"));
        // Each box's object name maps to its shown label and its starting tick; the three ticked
        // groups give the "Min. Length 3" checked below.
        const QList<std::pair<const char*, std::pair<QString, bool>>> boxes{
            {"lowerCase", {"a to z", true}},
            {"upperCase", {"A to Z", true}},
            {"digits", {"0 to 9", true}},
            {"special", {"Special Characters (!@&* etc.,)", false}},
            {"space", {"Include Space", false}},
        };
        for (const auto& [name, expected] : boxes) {
            QCOMPARE(Shown(g.Box(name)->text()), expected.first);
            QCOMPARE(g.Box(name)->isChecked(), expected.second);
        }
        QCOMPARE(LineEditOf(&g.dialog, "length")->text(), QStringLiteral("8"));
        QCOMPARE(LineEditOf(&g.dialog, "contains")->text(), QString());
        QCOMPARE(g.Password(), QString());
        QCOMPARE(g.MinimumLabel(), QStringLiteral("Min. Length 3"));
        QCOMPARE(g.dialog.findChild<QGroupBox*>()->title(), QStringLiteral("Password Generator"));

        QStringList labels;
        for (QLabel* label : g.dialog.findChildren<QLabel*>())
            labels << Shown(label->text());
        for (const char* text : {"Include below criteria", "Total Length of Password Generated",
                                 "Contains the string", "Generated Password"})
            QVERIFY2(labels.contains(text), text);
        QStringList buttons;
        for (QPushButton* button : g.dialog.findChildren<QPushButton*>())
            buttons << Shown(button->text());
        // Buttons are compared in the order findChildren returns them, so this also pins their
        // order among the dialog's children.
        QCOMPARE(buttons, (QStringList{"Generate", "Copy to Clipboard", "Close"}));
    }

    // Tab walks the controls top to bottom, and every one of them has its own Alt key: on its
    // text, or for an edit box on the label that names it.
    void everyControlIsReachableByKeyboard() {
        Generator g;
        const QStringList order{"lowerCase", "upperCase", "digits",   "special", "space", "length",
                                "contains",  "generate",  "password", "copy",    "close"};
        QWidget* first = g.Box("lowerCase");
        QStringList walked{first->objectName()};
        // Follows the focus chain from lowerCase until it comes back round, keeping only widgets
        // that take Tab focus and have an object name, so unnamed labels and the group box drop
        // out.
        for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
                walked << w->objectName();
        }
        QCOMPARE(walked, order);

        std::set<int> keys;
        for (const QString& name : order) {
            QWidget* control = g.dialog.findChild<QWidget*>(name);
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                text = button->text();
            } else {
                // An edit box has no text of its own, so its mnemonic comes from the label whose
                // buddy it is; if several labels point at it, the last one wins.
                for (QLabel* label : g.dialog.findChildren<QLabel*>()) {
                    if (label->buddy() == control)
                        text = label->text();
                }
            }
            // mnemonic() returns Alt plus the marked letter, or an empty sequence when the text
            // has no '&' mark.
            const QKeySequence key = QKeySequence::mnemonic(text);
            QVERIFY2(!key.isEmpty(), qPrintable(name));
            // insert() reports false for a key already taken, so two controls sharing an Alt key
            // fail here, naming the second one.
            QVERIFY2(keys.insert(key[0].toCombined()).second, qPrintable(name));
        }
    }

    // The label is the number of ticked groups plus the length of the contained text with its ends
    // trimmed: "  ab\t " trims to "ab" and gives 3 + 2 = 5, while " a b " keeps its inner blank
    // and gives 3 + 3 = 6.
    void minimumLengthFollowsGroupsAndContainedText_data() {
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("label");
        QTest::newRow("as opened") << QStringList{} << ""
                                   << "Min. Length 3";
        QTest::newRow("two letters") << QStringList{} << "ab"
                                     << "Min. Length 5";
        QTest::newRow("blanks at the ends do not count") << QStringList{} << "  ab\t "
                                                         << "Min. Length 5";
        QTest::newRow("inner blanks count") << QStringList{} << " a b "
                                            << "Min. Length 6";
        QTest::newRow("special added") << QStringList{"special"} << ""
                                       << "Min. Length 4";
        // Clicking special and space ticks all five groups; with "xy" that gives 5 + 2 = 7.
        QTest::newRow("all five") << QStringList{"special", "space"} << "xy"
                                  << "Min. Length 7";
        // Clicking upperCase and digits clears them, leaving only lowerCase: one group, so 1, and
        // 1 + 3 = 4 with "xyz".
        QTest::newRow("one group") << QStringList{"upperCase", "digits"} << ""
                                   << "Min. Length 1";
        QTest::newRow("one group and text") << QStringList{"upperCase", "digits"} << "xyz"
                                            << "Min. Length 4";
        // "Grüße" is five characters, so 3 + 5 = 8; counting its UTF-8 bytes would give 10.
        QTest::newRow("characters, not bytes") << QStringList{} << "Grüße"
                                               << "Min. Length 8";
    }
    void minimumLengthFollowsGroupsAndContainedText() {
        QFETCH(QStringList, clicked);
        QFETCH(QString, contains);
        QFETCH(QString, label);
        Generator g;
        for (const QString& name : clicked)
            g.Box(name)->click();
        LineEditOf(&g.dialog, "contains")->setText(contains);
        QCOMPARE(g.MinimumLabel(), label);
        // Changing ticks or text alone never prompts; only clearing the last group does, as the
        // next test shows.
        QVERIFY(g.prompts.log.isEmpty());
    }

    // Clearing upperCase and lowerCase leaves digits alone; clicking it then prompts and re-ticks
    // it, so the minimum stays at 1.
    void theLastGroupCannotBeCleared() {
        Generator g;
        g.Box("upperCase")->click();
        g.Box("lowerCase")->click();
        QVERIFY(g.prompts.log.isEmpty());
        g.Box("digits")->click();
        QCOMPARE(g.prompts.log, QStringList{kNoGroup});
        QVERIFY(g.Box("digits")->isChecked());
        QCOMPARE(g.MinimumLabel(), QStringLiteral("Min. Length 1"));

        // Only digits: no two neighbours alike, as a repeat is drawn again.
        g.Generate("40");
        // With ten digits and no two neighbours alike, a 40-character password must redraw
        // repeats, and every pair of neighbours is checked.
        const QString password = g.Password();
        QCOMPARE(password.size(), 40);
        QCOMPARE(CountOf(password, u"0123456789"), 40);
        for (qsizetype i = 1; i < password.size(); ++i)
            QVERIFY(password[i] != password[i - 1]);
    }

    // The range check comes before the minimum check: "300" with "x" is both out of range and
    // below 3 + 1 = 4, yet only the range message appears.
    void generateChecksTheLengthFirst_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("message");  // empty when a password is made
        QTest::newRow("default") << "8"
                                 << ""
                                 << "";
        QTest::newRow("at the minimum") << "3"
                                        << ""
                                        << "";
        QTest::newRow("longest") << "256"
                                 << ""
                                 << "";
        QTest::newRow("blanks around the number") << " 12 "
                                                  << ""
                                                  << "";
        QTest::newRow("below the minimum")
            << "2"
            << ""
            << "info: The Minimum Length should be 3 to include all the criteria.";
        // "abc" raises the minimum to 3 + 3 = 6, so a length of 5 is refused with that number.
        QTest::newRow("below with text")
            << "5"
            << "abc"
            << "info: The Minimum Length should be 6 to include all the criteria.";
        // Zero is inside the 0 to 256 range, so it passes the range check and is then refused for
        // being below the minimum.
        QTest::newRow("zero")
            << "0"
            << ""
            << "info: The Minimum Length should be 3 to include all the criteria.";
        QTest::newRow("too long") << "257"
                                  << "" << kOutOfRange;
        QTest::newRow("negative") << "-1"
                                  << "" << kOutOfRange;
        QTest::newRow("not a number") << "eight"
                                      << "" << kOutOfRange;
        QTest::newRow("empty") << ""
                               << "" << kOutOfRange;
        QTest::newRow("range before minimum") << "300"
                                              << "x" << kOutOfRange;
    }
    void generateChecksTheLengthFirst() {
        QFETCH(QString, length);
        QFETCH(QString, contains);
        QFETCH(QString, message);
        Generator g;
        LineEditOf(&g.dialog, "contains")->setText(contains);
        g.Generate(length);
        // On success the length is trimmed before being compared, so " 12 " must give a
        // 12-character password; on refusal the password box stays empty.
        if (message.isEmpty()) {
            QVERIFY(g.prompts.log.isEmpty());
            QCOMPARE(g.Password().size(), length.trimmed().toInt());
        } else {
            QCOMPARE(g.prompts.log, QStringList{message});
            QCOMPARE(g.Password(), QString());
        }
    }

    // Ticking special adds a fourth group, so the 20 characters must hold the text plus at least
    // one character of each group.
    void generatedPasswordHoldsEveryGroupAndTheText() {
        Generator g;
        g.Box("special")->click();
        LineEditOf(&g.dialog, "contains")->setText(" my pin ");
        g.Generate("20");
        const QString password = g.Password();
        QCOMPARE(password.size(), 20);
        // Spaces inside the text are kept because special characters are chosen.
        QVERIFY2(password.contains("my pin"), qPrintable(password));
        // The contained text is taken out first, so the group counts look only at generated
        // characters; the space group is not ticked, so no blank may remain there.
        const QString rest = QString(password).remove("my pin");
        QVERIFY(CountOf(rest, u"abcdefghijklmnopqrstuvwxyz") > 0);
        QVERIFY(CountOf(rest, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ") > 0);
        QVERIFY(CountOf(rest, u"0123456789") > 0);
        QVERIFY(CountOf(rest, u"!@#$%&*-_=+~") > 0);
        QCOMPARE(CountOf(rest, u" "), 0);

        // A second press makes another one.
        Click(&g.dialog, "generate");
        // Two presses could match only by chance, since each one draws a new password.
        QVERIFY(g.Password() != password);
    }

    void copyTakesWhatTheBoxHoldsAndForgetsIt() {
        Generator g;
        g.Generate("12");
        QLineEdit* box = LineEditOf(&g.dialog, "password");
        // The copy takes the box's current text, edits included, not the last generated value.
        box->setText(box->text() + "!");  // the user's own change goes along
        Click(&g.dialog, "copy");
        QClipboard* clipboard = QGuiApplication::clipboard();
        QCOMPARE(clipboard->text(), box->text());
        // The copied data also carries the password-manager hint format with the value "secret".
        QCOMPARE(clipboard->mimeData()->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        // After copying, the whole box is selected, and a clear is scheduled on the manual timer;
        // firing it empties the clipboard.
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(g.timer->pending().has_value());
        g.timer->Fire();
        QCOMPARE(clipboard->text(), QString());

        // An empty box copies nothing.
        clipboard->setText("mine");
        // With the box empty, Copy leaves the user's own clipboard text alone.
        box->clear();
        Click(&g.dialog, "copy");
        QCOMPARE(clipboard->text(), QStringLiteral("mine"));
    }

    // Rows pair typed text with the strength words the label must show; empty text shows no words.
    void strengthFollowsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("common password") << "password"
                                         << "very weak";
        QTest::newRow("short random") << "k7Qz"
                                      << "very weak";
        QTest::newRow("long random") << "k7Qz!w2Rm#9vXp4&Lt8s"
                                     << "very strong";
    }
    void strengthFollowsTheText() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        Generator g;
        QTest::keyClicks(LineEditOf(&g.dialog, "password"), text);
        QCOMPARE(g.Strength(), words);
    }

    // The bar starts at 0, rises as more varied characters are typed, and drops back to 0 with an
    // empty label once the box is cleared.
    void meterRisesAsTheUserTypes() {
        Generator g;
        QLineEdit* box = LineEditOf(&g.dialog, "password");
        QCOMPARE(g.StrengthBar(), 0);
        QTest::keyClicks(box, "k7Qz");
        const int shortValue = g.StrengthBar();
        QVERIFY(shortValue > 0);
        QTest::keyClicks(box, "!w2Rm#9vXp");
        QVERIFY(g.StrengthBar() > shortValue);
        box->clear();
        QCOMPARE(g.StrengthBar(), 0);
        QCOMPARE(g.Strength(), QString());
    }

    // Return in an edit box acts as OK: the dialog accepts without generating, and only the range
    // check still runs, so "1" below the minimum closes while "999" stays open with the range
    // message.
    void enterInAnEditBoxIsOk_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("closed");
        QTest::newRow("length") << "length"
                                << "8" << true;
        QTest::newRow("contains") << "contains"
                                  << "8" << true;
        QTest::newRow("password") << "password"
                                  << "8" << true;
        QTest::newRow("below the minimum still closes") << "contains"
                                                        << "1" << true;
        QTest::newRow("out of range stays") << "contains"
                                            << "999" << false;
    }
    void enterInAnEditBoxIsOk() {
        QFETCH(QString, edit);
        QFETCH(QString, length);
        QFETCH(bool, closed);
        Generator g;
        LineEditOf(&g.dialog, "length")->setText(length);
        g.dialog.show();
        QLineEdit* box = LineEditOf(&g.dialog, qPrintable(edit));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(g.dialog.isVisible(), !closed);
        // A dialog that stays open has never been accepted, so its result stays Rejected.
        QCOMPARE(g.dialog.result(), closed ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(g.prompts.log, closed ? QStringList{} : QStringList{kOutOfRange});
        QCOMPARE(g.Password(), QString());  // OK generates nothing
    }

    // With a button focused, Return presses that button instead of OK: Generate makes an
    // 8-character password at the starting length and the dialog stays open.
    void enterOnAButtonPressesIt() {
        Generator g;
        g.dialog.show();
        QPushButton* generate = g.dialog.findChild<QPushButton*>("generate");
        generate->setFocus();
        QTest::keyClick(generate, Qt::Key_Return);
        QVERIFY(g.dialog.isVisible());
        QCOMPARE(g.Password().size(), 8);
    }

    void toolsCommandRunsTheDialogWithoutAFile() {
        QTemporaryDir dir;
        QFile conf(dir.filePath("Quillock.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Only ClearSeconds is written, so every other setting comes from the defaults.
        conf.write("[Clipboard]\nClearSeconds=25\n");
        conf.close();
        AppSettings settings(conf.fileName(), dir.filePath("BVQuillock.ini"));
        PasswordDocument document;
        CMainFrame frame(document);
        // Before settings are attached the clear delay is 10 seconds; attaching them applies the
        // file's 25.
        QCOMPARE(frame.Clipboard().clearDelay(), std::chrono::seconds(10));
        frame.SetAppSettings(&settings);
        QCOMPARE(frame.Clipboard().clearDelay(), std::chrono::seconds(25));
        // The generator command is enabled on a frame whose document has no file open.
        QVERIFY(frame.CommandAction(cmd::ID_PASSWORD_GENERATOR)->isEnabled());

        ModalDriver driver;
        bool opened = false;
        driver.WhenOpen<CPasswordGeneratorDlg>([&](CPasswordGeneratorDlg* d) {
            // The dialog exists only while it runs modally, so its parent and modality are checked
            // inside the driver callback.
            opened = d->parentWidget() == &frame && d->isModal();
            Click(d, "generate");
            Click(d, "copy");
            Click(d, "close");
        });
        frame.OnCommand(cmd::ID_PASSWORD_GENERATOR);
        QVERIFY(opened);
        QVERIFY(!driver.stuck);
        // Generate at the starting length of 8, then Copy, leave 8 characters on the clipboard
        // with a clear pending.
        QCOMPARE(QGuiApplication::clipboard()->text().size(), 8);
        QVERIFY(frame.Clipboard().isClearPending());

        // The cleared signal is emitted by hand, standing in for the timer, to check that the
        // frame reports it in the status bar.
        emit frame.Clipboard().cleared();
        QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Clipboard cleared"));
    }

    // The dialog starts from the last choice of groups and length, its own or the companion's
    // (the same entries of the settings file), and keeps a new one; never the contained text.
    void startsFromTheLastChoiceAndKeepsIt() {
        QTemporaryDir dir;
        QFile conf(dir.filePath("Quillock.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // As `quillock-cli generate --digits --special --length 20` leaves it.
        conf.write(
            "[Generator]\nLength=20\nLowerCase=0\nUpperCase=0\nDigits=1\nSpecial=1\n"
            "Space=0\n");
        conf.close();
        AppSettings settings(conf.fileName(), dir.filePath("BVQuillock.ini"));
        PasswordDocument document;
        CMainFrame frame(document);
        frame.SetAppSettings(&settings);

        ModalDriver driver;
        QStringList shown;
        driver.WhenOpen<CPasswordGeneratorDlg>([&](CPasswordGeneratorDlg* d) {
            for (const char* name : {"lowerCase", "upperCase", "digits", "special", "space"})
                shown << QString::number(d->findChild<QCheckBox*>(name)->isChecked());
            shown << LineEditOf(d, "length")->text();
            // Ticking upperCase and setting length 14 make the new choice; the contained text is
            // set to check that it is never saved.
            d->findChild<QCheckBox*>("upperCase")->click();
            LineEditOf(d, "length")->setText("14");
            LineEditOf(d, "contains")->setText("secret part");
            Click(d, "generate");
            Click(d, "close");
        });
        frame.OnCommand(cmd::ID_PASSWORD_GENERATOR);
        QVERIFY(!driver.stuck);
        // The shown ticks are in the order lowerCase, upperCase, digits, special, space, followed
        // by the length box text.
        QCOMPARE(shown, (QStringList{"0", "0", "1", "1", "0", "20"}));

        const PasswordGenerator::Options kept = settings.GetGeneratorOptions();
        QVERIFY(!kept.lowerCase && kept.upperCase && kept.digits && kept.special && !kept.space);
        QCOMPARE(kept.length, 14);
        QVERIFY(conf.open(QIODevice::ReadOnly));
        // The settings file is read back raw, so the contained text must be missing from every
        // entry, not only from the generator ones.
        QVERIFY(!conf.readAll().contains("secret part"));
    }
};

QTEST_MAIN(PasswordGeneratorTest)
#include "PasswordGeneratorTest.moc"
