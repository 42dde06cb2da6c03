// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scripted prompts and a driver for modal dialogs, shared by the GUI tests.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>

#include "dialogs/Prompts.h"
#include "store/TreeListener.h"

namespace quillock::testing {

// Keeps every message shown and declines every question and file choice.
class RecordingPrompts : public Prompts {
  public:
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    void Inform(QWidget*, const QString& text) override { messages << text; }
    void Stop(QWidget*, const QString& text) override { messages << text; }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString& = QString()) override {
        return {};
    }
    bool Warn(QWidget*, const QString& text, bool&) override {
        messages << text;
        return false;
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return std::nullopt; }
    QStringList messages;
};

// Answers file, font and colour choices from queues (an empty queue cancels) and writes every
// message and request down as a line, so a test compares what the user saw with one list.
class ScriptedPrompts : public Prompts {
  public:
    QStringList log;
    QStringList files;
    QList<QFont> fonts;
    QList<QColor> colours;
    // The fonts and colours the choosers were opened at, in order.
    QList<QFont> fontsOffered;
    QList<QColor> coloursOffered;

    QList<bool> yes;  // answers to the questions, in order; none left means No
    // Indexes of the buttons pressed for AskChoice, in order; none left takes the last button.
    QList<int> choices;
    // Answers to warnings: go on (true) or not, and whether "Do not show again" gets ticked.
    QList<bool> proceed;
    QList<bool> tickDoNotShowAgain;

    bool AskYesNo(QWidget*, const QString& text) override {
        log << "ask: " + text;
        return !yes.isEmpty() && yes.takeFirst();
    }
    void Inform(QWidget*, const QString& text) override { log << "info: " + text; }
    void Stop(QWidget*, const QString& text) override { log << "stop: " + text; }
    void Warn(QWidget*, const QString& text) override { log << "warn: " + text; }
    int AskChoice(QWidget*, const QString& text, const QStringList& buttons) override {
        log << "choose: " + text + " [" + buttons.join('|') + "]";
        return choices.isEmpty() ? static_cast<int>(buttons.size()) - 1 : choices.takeFirst();
    }
    QString OpenFileName(QWidget*, const QString&, const QString& filter,
                         const QString& suffix) override {
        log << "open: " + filter + " ." + suffix;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString SaveFileName(QWidget*, const QString&, const QString& filter, const QString& suffix,
                         const QString& startPath = QString()) override {
        log << "save: " + filter + " ." + suffix + (startPath.isEmpty() ? "" : " at " + startPath);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    bool Warn(QWidget*, const QString& text, bool& doNotShowAgain) override {
        log << "warn: " + text;
        if (!tickDoNotShowAgain.isEmpty())
            doNotShowAgain = tickDoNotShowAgain.takeFirst();
        return !proceed.isEmpty() && proceed.takeFirst();
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override {
        fontsOffered << initial;
        if (fonts.isEmpty())
            return std::nullopt;
        return fonts.takeFirst();
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& initial) override {
        coloursOffered << initial;
        if (colours.isEmpty())
            return std::nullopt;
        return colours.takeFirst();
    }
};

inline QLineEdit* LineEditOf(QWidget* dialog, const char* name) {
    auto* edit = dialog->findChild<QLineEdit*>(name);
    if (edit == nullptr) {
        qFatal("no edit named %s", name);
    }
    return edit;
}

inline QComboBox* QuestionBox(QWidget* dialog) {
    auto* box = dialog->findChild<QComboBox*>("question");
    if (box == nullptr) {
        qFatal("no question box");
    }
    return box;
}

inline void ClickOk(QWidget* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

inline void ClickCancel(QWidget* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

inline void Click(QWidget* dialog, const char* buttonName) {
    dialog->findChild<QPushButton*>(buttonName)->click();
}

// Acts on the modal dialogs the code under test opens with exec(), and closes any that wrongly
// stay open so that the test fails instead of hanging. Whatever is still pending when the
// driver goes out of scope is dropped with it.
class ModalDriver : public QObject {
  public:
    ModalDriver() {
        m_watchdog.setInterval(3000);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stuck = true;
                dialog->reject();
            }
        });
        m_watchdog.start();
    }

    // Runs `act` on the next modal dialog of type D once it is open.
    template <class D>
    void WhenOpen(std::function<void(D*)> act, int triesLeft = 600) {
        QTimer::singleShot(5, this, [this, act, triesLeft] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                act(dialog);
            } else if (triesLeft > 0) {
                WhenOpen<D>(act, triesLeft - 1);
            }
        });
    }

    bool stuck = false;

  private:
    QTimer m_watchdog;
};

// Counts record writes, to show that nothing reaches a record that has been removed.
class WriteCounter : public TreeListener {
  public:
    void AfterRecordChange(const TreeNode*) override { ++writes; }
    int writes = 0;
};

}  // namespace quillock::testing
