#pragma once

#include <QString>

class QWidget;

namespace quillock {

// Every question, message and file choice the program puts to the user goes through here, so
// tests can script the answers. Messages carry the program's title.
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
    // File choices; an empty result means the user cancelled. `filter` is in Qt's form, for
    // example "Password Files (*.qlk)"; `defaultSuffix` is given without its dot.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                                 const QString& defaultSuffix) = 0;
};

// The real thing: QMessageBox and QFileDialog, titled "Quillock".
class QtPrompts : public Prompts {
public:
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Inform(QWidget* parent, const QString& text) override;
    void Stop(QWidget* parent, const QString& text) override;
    void Warn(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                         const QString& defaultSuffix) override;
};

}  // namespace quillock
