// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "dialogs/CAboutDlg.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "dialogs/CChangePasswordDlg.h"
#include "dialogs/CColorSettingsDlg.h"
#include "dialogs/CFindDlg.h"
#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/CLoadFromTemplateDlg.h"
#include "dialogs/CNewFileDlg.h"
#include "dialogs/CPasswordGeneratorDlg.h"
#include "dialogs/CPreferencesDlg.h"
#include "dialogs/CSelectIconDlg.h"
#include "support/DialogTestSupport.h"
#include "support/ManualClipboardTimer.h"
#include "widgets/ClipboardService.h"
#include "widgets/GuiStyle.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// What a dialog needs to be built, and the dialog opened as the window opens it.
struct Context {
    ScriptedPrompts prompts;
    ClipboardService clipboard{std::make_unique<ManualClipboardTimer>()};
};

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(Context&)> open;
    const char* firstFocus;  // object name of the field focused on opening
    const char* enter;       // caption of the button Enter presses; empty: the dialog accepts
};

template <typename Dialog>
std::unique_ptr<QDialog> Shown(std::unique_ptr<Dialog> dialog) {
    dialog->show();
    return dialog;
}

const std::vector<DialogCase>& Cases() {
    static const std::vector<DialogCase> cases{
        {"About", [](Context&) { return Shown(std::make_unique<CAboutDlg>()); }, nullptr, ""},
        {"Application Preference",
         [](Context&) { return Shown(std::make_unique<CAppPreferenceDlg>(nullptr)); },
         "enableTimeout", "OK"},
        {"Change Password",
         [](Context& c) { return Shown(std::make_unique<CChangePasswordDlg>(c.prompts)); },
         "oldPassword", "OK"},
        {"Color Settings",
         [](Context& c) { return Shown(std::make_unique<CColorSettingsDlg>(c.prompts)); },
         "rootColour", "OK"},
        {"Find",
         [](Context&) -> std::unique_ptr<QDialog> {
             auto dialog = std::make_unique<CFindDlg>();
             dialog->OpenWith(QStringLiteral("bank"));
             return dialog;
         },
         "findText", "Find Next"},
        {"Hint Question, set",
         [](Context& c) {
             auto dialog = std::make_unique<CHintQuestionDlg>(c.prompts);
             dialog->SetSetMode(true);
             return Shown(std::move(dialog));
         },
         "question", "OK"},
        {"Hint Question, answer",
         [](Context& c) {
             auto dialog = std::make_unique<CHintQuestionDlg>(c.prompts);
             dialog->SetSetMode(false);
             dialog->SetQuestion("Favourite colour?");
             dialog->SetExpectedAnswer("blue");
             return Shown(std::move(dialog));
         },
         "answer", "OK"},
        {"Load From Template",
         [](Context& c) { return Shown(std::make_unique<CLoadFromTemplateDlg>(c.prompts)); },
         "browseNewFile", "OK"},
        {"New File", [](Context& c) { return Shown(std::make_unique<CNewFileDlg>(c.prompts)); },
         "browse", "OK"},
        // Enter on a button of the generator presses that button (Generate has the focus).
        {"Password Generator",
         [](Context& c) {
             return Shown(std::make_unique<CPasswordGeneratorDlg>(c.prompts, c.clipboard));
         },
         "generate", "Generate"},
        {"Preferences",
         [](Context& c) { return Shown(std::make_unique<CPreferencesDlg>(c.prompts)); }, "treeFont",
         "OK"},
        {"Select Icon", [](Context&) { return Shown(std::make_unique<CSelectIconDlg>()); },
         "iconList", "OK"},
    };
    return cases;
}

QString Describe(const QWidget* widget) {
    if (widget == nullptr)
        return QStringLiteral("nothing");
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// The texts whose '&' letter the user can press with Alt: labels, buttons, check boxes, radio
// buttons and group titles.
QString MnemonicText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

// The widgets Tab has to reach: enabled, shown and taking the focus with Tab. Of a set of radio
// buttons only the checked one is in the chain (the arrow keys move among them), and a widget
// that hands its focus to another (the edit inside a combo box) counts as that one.
bool TakesTab(const QWidget* widget, const QWidget* dialog) {
    if (!widget->isEnabled() || !widget->isVisibleTo(dialog) || widget->focusProxy() != nullptr)
        return false;
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !(button->autoExclusive() && button->isCheckable() && !button->isChecked());
    return true;
}

QWidget* FocusOwner(QWidget* widget) {
    while (widget != nullptr && widget->focusProxy() != nullptr)
        widget = widget->focusProxy();
    return widget;
}

}  // namespace

class DialogKeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { g_bOfficeXpTheme = 0; }

    void everyControlIsReachedByKeyboard_data();
    void everyControlIsReachedByKeyboard();
    void enterPressesTheDefaultButton_data() { everyControlIsReachedByKeyboard_data(); }
    void enterPressesTheDefaultButton();
};

void DialogKeyboardTest::everyControlIsReachedByKeyboard_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("officeXp");
    // The buttons change captions with the display style, so each dialog is seen in both.
    for (int i = 0; i < static_cast<int>(Cases().size()); ++i) {
        for (int xp : {0, 1}) {
            QTest::addRow("%s, %s", Cases()[i].name, xp ? "Office XP" : "Office 2003") << i << xp;
        }
    }
}

// Opened as the window opens it, a dialog puts the focus where the user types first; Alt with
// each underlined letter reaches one control only, and a label's letter reaches its field; Tab
// from the first field visits every control that takes input and comes back round; Escape
// cancels.
void DialogKeyboardTest::everyControlIsReachedByKeyboard() {
    QFETCH(int, index);
    QFETCH(int, officeXp);
    const DialogCase& row = Cases()[index];
    g_bOfficeXpTheme = officeXp;
    Context context;
    const std::unique_ptr<QDialog> dialog = row.open(context);
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    QWidget* first = QApplication::focusWidget();
    if (row.firstFocus != nullptr) {
        QVERIFY(first != nullptr);
        QCOMPARE(FocusOwner(first)->objectName(), QString::fromLatin1(row.firstFocus));
    }

    QHash<QString, QString> letters;
    QList<QWidget*> mustReach;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(dialog.get()))
            continue;
        if (TakesTab(widget, dialog.get()))
            mustReach << widget;
        const QString text = MnemonicText(widget);
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            continue;
        const QString letter = key.toString();
        QVERIFY2(!letters.contains(letter),
                 qPrintable(letter + " twice: " + letters.value(letter) + ", " + Describe(widget)));
        letters.insert(letter, Describe(widget));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QVERIFY2(label->buddy() != nullptr, qPrintable(Describe(label)));
            QVERIFY2(label->buddy()->focusPolicy() != Qt::NoFocus, qPrintable(Describe(label)));
            // A letter that leads to a disabled field does nothing.
            QVERIFY2(label->buddy()->isEnabled(), qPrintable(Describe(label)));
        }
    }

    if (first == nullptr) {
        QVERIFY2(mustReach.isEmpty(), qPrintable(Describe(mustReach.value(0))));
    } else {
        QList<QWidget*> visited{FocusOwner(first)};
        for (qsizetype step = 0; step <= mustReach.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = FocusOwner(QApplication::focusWidget());
            QVERIFY(now != nullptr);
            if (now == visited.first())
                break;
            visited << now;
        }
        QVERIFY2(FocusOwner(QApplication::focusWidget()) == visited.first(),
                 "Tab does not come back to the first field");
        for (QWidget* widget : mustReach)
            QVERIFY2(visited.contains(widget), qPrintable("Tab misses " + Describe(widget)));
    }

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(),
                    Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

// Enter in the first field presses the dialog's default button (OK, or the dialog's own
// first action), never a Browse or chooser button that merely had the focus before.
void DialogKeyboardTest::enterPressesTheDefaultButton() {
    QFETCH(int, index);
    QFETCH(int, officeXp);
    const DialogCase& row = Cases()[index];
    g_bOfficeXpTheme = officeXp;
    Context context;
    const std::unique_ptr<QDialog> dialog = row.open(context);
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    QStringList pressed;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::clicked, this,
                [&pressed, button] { pressed << button->text().remove(QLatin1Char('&')); });
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : dialog.get(), Qt::Key_Return);
    if (*row.enter == '\0') {
        QVERIFY(pressed.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(pressed, QStringList{QString::fromLatin1(row.enter)});
    }
}

QTEST_MAIN(DialogKeyboardTest)
#include "DialogKeyboardTest.moc"
