// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <string>

#include "dialogs/AttemptCounter.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillock {

class Prompts;

// "Hint Question": either the user answers the file's stored hint question to recover a
// forgotten master password (answer mode), or chooses a new question and answer (set mode).
// Texts given and taken are file bytes.
class CHintQuestionDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CHintQuestionDlg(Prompts& prompts, QWidget* parent = nullptr);

    // The ready-made questions of the hint-question list in use, as the user reads them. The
    // list file is read again on every call, so an edited list shows at once.
    static QStringList LoadQuestionList();
    // The editable question box of the hint dialogs, holding `questions`, none chosen.
    static QComboBox* MakeQuestionBox(QWidget* parent, const QStringList& questions);

    // Set mode lets the user pick or type any question and accepts OK without a check; answer
    // mode shows the stored question read-only and wants its answer.
    void SetSetMode(bool setMode);
    bool isSetMode() const { return m_bSetMode; }
    // The question shown when the dialog opens.
    void SetQuestion(const std::string& question);
    // The answer that answer mode accepts, compared byte for byte.
    void SetExpectedAnswer(const std::string& answer);
    // Answer mode takes any answer, for the caller to check (a sealed file is unlocked by it).
    void SetCheckedByCaller(bool byCaller) { m_bCheckedByCaller = byCaller; }

    int attempts() const { return m_attempts.count(); }
    // After OK: the question in the box and the typed answer.
    const std::string& question() const { return m_strQuestion; }
    const std::string& answer() const { return m_strAnswer; }

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Prompts& m_prompts;
    bool m_bSetMode = false;
    bool m_bCheckedByCaller = false;
    AttemptCounter m_attempts;
    std::string m_strExpectedAnswer;
    std::string m_strQuestion;
    std::string m_strAnswer;

    QLabel* m_pIntro;
    QComboBox* m_pQuestionBox;
    QLabel* m_pQuestionLabel;
    QLineEdit* m_pAnswerEdit;
};

}  // namespace quillock
