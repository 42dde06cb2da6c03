// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quillock {

// Every question, message and file, font or colour choice the program puts to the user goes
// through here, so tests can script the answers. Messages carry the program's title.
class Prompts {
  public:
    virtual ~Prompts() = default;

    // Yes/No with a question icon; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // A message with the information icon.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // A message with the stop (critical) icon: failures and refusals.
    virtual void Stop(QWidget* parent, const QString& text) = 0;
    // A message with the exclamation (warning) icon; prompts that have none show it as
    // information.
    virtual void Warn(QWidget* parent, const QString& text) { Inform(parent, text); }
    // A question with one button per entry of `choices`, in order, the last one taking Esc and
    // the close button (it should be the choice that changes nothing). Returns the index of the
    // button pressed. Prompts that cannot ask take the last choice.
    virtual int AskChoice(QWidget* parent, const QString& text, const QStringList& choices) {
        (void)parent;
        (void)text;
        return static_cast<int>(choices.size()) - 1;
    }
    // A warning with OK and Cancel and a "Do not show again" check box; true for OK.
    // `doNotShowAgain` comes back with the state the user left the box in.
    virtual bool Warn(QWidget* parent, const QString& text, bool& doNotShowAgain) = 0;
    // A message with the information icon, OK and a "Do not show again" check box, for a note
    // that helps but needs no answer. `doNotShowAgain` comes back with the state the user left
    // the box in. Prompts that cannot show it let it go unseen.
    virtual void Notice(QWidget* parent, const QString& text, bool& doNotShowAgain) {
        (void)parent;
        (void)text;
        (void)doNotShowAgain;
    }
    // File choices; an empty result means the user cancelled. `filter` is in Qt's form, for
    // example "Password Files (*.qlk)"; `defaultSuffix` is given without its dot. A save
    // dialog starts in `startPath` when it is a folder, or in its folder with its file name
    // filled in.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix,
                                 const QString& startPath = QString()) = 0;
    // The font chooser, opened at `initial`; nothing when the user cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    // The colour chooser, opened at `initial`; nothing when the user cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
};

// The real thing: QMessageBox, QFileDialog, QFontDialog and QColorDialog, titled "Quillock".
class QtPrompts : public Prompts {
  public:
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Inform(QWidget* parent, const QString& text) override;
    void Stop(QWidget* parent, const QString& text) override;
    void Warn(QWidget* parent, const QString& text) override;
    bool Warn(QWidget* parent, const QString& text, bool& doNotShowAgain) override;
    void Notice(QWidget* parent, const QString& text, bool& doNotShowAgain) override;
    int AskChoice(QWidget* parent, const QString& text, const QStringList& choices) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix,
                         const QString& startPath = QString()) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
};

}  // namespace quillock
