// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

#include "dialogs/AttemptCounter.h"

class QLineEdit;
class QPushButton;

namespace quillock {

class Prompts;

// "Enter Password": asks for a file's master password, three attempts at most. With the hint
// button shown, a user who has forgotten the password can answer the file's hint question
// instead; a right answer shows the password and lets the user in. Texts given and taken are
// file bytes.
class CEnterPasswordDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CEnterPasswordDlg(Prompts& prompts, QWidget* parent = nullptr);

    // The password that lets the user in, compared byte for byte.
    void SetExpectedPassword(const std::string& password);
    // The stored hint question and the answer it expects.
    void SetHint(const std::string& question, const std::string& answer);
    // The hint button is hidden unless this is set: changing the hint must not be possible by
    // way of the hint.
    void SetShowHintButton(bool show);
    bool isHintButtonShown() const { return m_bShowHint; }
    // For a file whose password can be checked only by trying to unlock it (a sealed file): OK
    // takes whatever was typed, and the hint button whatever answer was given, without a check
    // and without showing the password, which is not known yet. The caller checks and counts.
    void SetCheckedByCaller(bool byCaller) { m_bCheckedByCaller = byCaller; }

    // Wrong passwords given since the dialog opened.
    int attempts() const { return m_attempts.count(); }
    // After OK: the password typed (the expected one when the hint let the user in).
    const std::string& password() const { return m_strPassword; }
    // After OK: true when the hint question, not the password, let the user in.
    bool enteredByHint() const { return m_bEnteredByHint; }
    // After OK by the hint: the answer given.
    const std::string& hintAnswer() const { return m_strAnswerGiven; }

    // The message that shows a password recovered through the hint question.
    static QString RecoveredPasswordText(const std::string& password);

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnHint();

    Prompts& m_prompts;
    std::string m_strExpectedPassword;
    std::string m_strHintQuestion;
    std::string m_strHintAnswer;
    bool m_bShowHint = false;
    bool m_bCheckedByCaller = false;
    AttemptCounter m_attempts;
    std::string m_strPassword;
    bool m_bEnteredByHint = false;
    std::string m_strAnswerGiven;

    QLineEdit* m_pPasswordEdit;
    QPushButton* m_pHintButton;
};

}  // namespace quillock
