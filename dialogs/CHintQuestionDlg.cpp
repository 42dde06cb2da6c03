// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CHintQuestionDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialogs/FieldCheck.h"
#include "dialogs/Prompts.h"
#include "document/AppPaths.h"
#include "document/FileText.h"
#include "store/HintQuestions.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {

// Runs the hint-question dialog in one of two modes that share one form. In set mode, the user
// picks or types a question and gives its answer. In answer mode, the stored question is shown
// disabled and only the answer is asked for. The question list comes from LoadQuestionList, is
// sorted without regard to case, and goes into the editable box that MakeQuestionBox builds. The
// caller picks the mode with SetSetMode, fills in the stored question and expected answer, then
// calls exec. showEvent resets the attempt count and focuses the field this mode edits, and accept
// checks according to the mode.
CHintQuestionDlg::CHintQuestionDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Hint Question"));

    m_pIntro = new QLabel(this);
    m_pIntro->setWordWrap(true);

    // This box has always listed the questions alphabetically, whatever the file's order.
    QStringList questions = LoadQuestionList();
    questions.sort(Qt::CaseInsensitive);
    m_pQuestionBox = MakeQuestionBox(this, questions);

    m_pAnswerEdit = new QLineEdit(this);
    m_pAnswerEdit->setObjectName("answer");

    auto* form = new QFormLayout;
    m_pQuestionLabel = new QLabel(this);
    m_pQuestionLabel->setBuddy(m_pQuestionBox);
    form->addRow(m_pQuestionLabel, m_pQuestionBox);
    form->addRow(QStringLiteral("&Answer:"), m_pAnswerEdit);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pIntro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Called last because it writes to the intro, the question box and its label, which must all
    // exist by then. It starts the dialog in answer mode.
    SetSetMode(false);
    ApplyDialogTheme(this);
}

QComboBox* CHintQuestionDlg::MakeQuestionBox(QWidget* parent, const QStringList& questions) {
    auto* box = new QComboBox(parent);
    box->setObjectName("question");
    // A plain drop-down list that also takes a question of the user's own: no completion that
    // could quietly turn a typed question into a listed one, and Enter never adds to the list.
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Sized for 36 characters whatever the items are, so a long question in the list does not
    // widen the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(36);
    box->addItems(questions);
    // Index -1 selects no item, so the box opens with empty edit text until SetQuestion or the
    // user fills it.
    box->setCurrentIndex(-1);
    return box;
}

QStringList CHintQuestionDlg::LoadQuestionList() {
    QStringList list;
    // Both directories are passed to LoadHintQuestions as byte paths, in the file-system encoding
    // that QFile::encodeName gives.
    const auto questions =
        LoadHintQuestions(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                          QFile::encodeName(DataDirectory()).toStdString());
    for (const auto& question : questions) {
        // Each question comes back as file bytes and is converted for display.
        list << FromFileText(question);
    }
    return list;
}

void CHintQuestionDlg::SetSetMode(bool setMode) {
    m_bSetMode = setMode;
    // Whoever answers the stored question must not be able to change it.
    m_pQuestionBox->setEnabled(setMode);
    // Alt+Q has nowhere to go while the question cannot be changed.
    m_pQuestionLabel->setText(setMode ? QStringLiteral("&Question:") : QStringLiteral("Question:"));
    m_pIntro->setText(
        setMode ? QStringLiteral("Choose a question from the list or type your own, then "
                                 "give its answer. They let you recover a forgotten master "
                                 "password.")
                : QStringLiteral("Answer the hint question to see the master password."));
}

void CHintQuestionDlg::SetQuestion(const std::string& question) {
    m_strQuestion = question;
    // setEditText shows the question even when it is not one of the listed items.
    m_pQuestionBox->setEditText(FromFileText(question));
}

void CHintQuestionDlg::SetExpectedAnswer(const std::string& answer) {
    m_strExpectedAnswer = answer;
}

void CHintQuestionDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        m_attempts.Reset();
        // Focus goes to the first field the user can change in this mode.
        if (m_bSetMode) {
            m_pQuestionBox->setFocus();
        } else {
            m_pAnswerEdit->setFocus();
        }
    }
    QDialog::showEvent(event);
}

void CHintQuestionDlg::accept() {
    if (m_bSetMode) {
        const auto question =
            FieldFileText(m_prompts, this, m_pQuestionBox, QStringLiteral("hint question"));
        if (!question) {
            return;
        }
        const auto answer =
            FieldFileText(m_prompts, this, m_pAnswerEdit, QStringLiteral("hint answer"));
        // CheckHintAnswered gets both texts and the answer field. A false result keeps the dialog
        // open with nothing stored.
        if (!answer || !CheckHintAnswered(m_prompts, this, *question, *answer, m_pAnswerEdit)) {
            return;
        }
        // Set mode compares against no expected answer and counts no attempts.
        m_strQuestion = *question;
        m_strAnswer = *answer;
        QDialog::accept();
        return;
    }

    const auto answer =
        FieldFileText(m_prompts, this, m_pAnswerEdit, QStringLiteral("hint answer"));
    if (!answer) {
        // Not a wrong answer, only one that no file could hold: it costs no attempt.
        return;
    }
    // In answer mode m_strQuestion is not updated, so question() still returns what SetQuestion
    // gave.
    if (m_bCheckedByCaller || *answer == m_strExpectedAnswer) {
        m_strAnswer = *answer;
        QDialog::accept();
        return;
    }
    // A wrong answer goes to m_attempts along with the answer field and this message. The dialog
    // is not accepted here.
    m_attempts.CountWrong(m_prompts, this, m_pAnswerEdit,
                          QStringLiteral("Answer to the Hint Question is wrong."));
}

}  // namespace quillock
