// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CEnterPasswordDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/FieldCheck.h"
#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"
#include "widgets/SecretSelectionGuard.h"

namespace quillock {

// Asks for a master password and decides whether it lets the user in, with the hint question as a
// second way in. Before exec, the caller sets the expected password, the hint, and whether the
// hint button shows. On each real opening, showEvent clears the attempt count and focuses the
// field. accept compares the typed text with the expected password unless the caller does the
// check. OnHint runs a nested CHintQuestionDlg whose outcome either accepts or rejects this
// dialog. After OK, password, enteredByHint and hintAnswer tell how the user got in.
CEnterPasswordDlg::CEnterPasswordDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Enter Password"));

    auto* intro =
        new QLabel(QStringLiteral("This file is protected. Enter its master password."), this);
    intro->setWordWrap(true);

    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    SecretSelectionGuard::Protect(m_pPasswordEdit);
    m_pPasswordEdit->setMinimumWidth(m_pPasswordEdit->fontMetrics().averageCharWidth() * 36);

    m_pHintButton =
        new QPushButton(QStringLiteral("Forgot it? Answer the &Hint Question..."), this);
    m_pHintButton->setObjectName("hint");
    // Enter always means OK; the hint is reached by click, Space or its mnemonic.
    m_pHintButton->setAutoDefault(false);
    m_pHintButton->setHidden(true);
    connect(m_pHintButton, &QPushButton::clicked, this, &CEnterPasswordDlg::OnHint);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Password:"), m_pPasswordEdit);
    // The empty label puts the hint button under the password field, in the field column.
    form->addRow(QString(), m_pHintButton);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyDialogTheme(this);
}

void CEnterPasswordDlg::SetExpectedPassword(const std::string& password) {
    m_strExpectedPassword = password;
}

void CEnterPasswordDlg::SetHint(const std::string& question, const std::string& answer) {
    m_strHintQuestion = question;
    m_strHintAnswer = answer;
}

void CEnterPasswordDlg::SetShowHintButton(bool show) {
    m_bShowHint = show;
    m_pHintButton->setHidden(!show);
}

void CEnterPasswordDlg::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, as when a minimised dialog is restored.
    // Only a show from show() or exec() starts the attempt count afresh.
    if (!event->spontaneous()) {
        m_attempts.Reset();
        m_pPasswordEdit->setFocus();
    }
    QDialog::showEvent(event);
}

void CEnterPasswordDlg::accept() {
    const auto typed = FieldFileText(m_prompts, this, m_pPasswordEdit, QStringLiteral("password"));
    if (!typed) {
        // No stored password can hold such a character, so this is no guess: it costs no attempt.
        return;
    }
    // With m_bCheckedByCaller set, any typed text is taken, and the caller's unlock attempt is the
    // real check.
    if (m_bCheckedByCaller || *typed == m_strExpectedPassword) {
        m_strPassword = *typed;
        // Cleared so that a password entry is never reported as a hint entry.
        m_bEnteredByHint = false;
        QDialog::accept();
        return;
    }
    // The wrong guess goes to m_attempts along with the field and the message. The dialog is not
    // accepted here.
    m_attempts.CountWrong(m_prompts, this, m_pPasswordEdit,
                          QStringLiteral("You have entered a Wrong Password."));
}

void CEnterPasswordDlg::OnHint() {
    // The hint dialog runs modally on the stack in answer mode, with this dialog's
    // checked-by-caller setting. Its answer is therefore checked here, or passed on, in the same
    // way a typed password would be.
    CHintQuestionDlg hint(m_prompts, this);
    hint.SetSetMode(false);
    hint.SetQuestion(m_strHintQuestion);
    hint.SetExpectedAnswer(m_strHintAnswer);
    hint.SetCheckedByCaller(m_bCheckedByCaller);
    if (hint.exec() != QDialog::Accepted) {
        // Giving up on the hint, or failing it three times, gives up on the password too.
        reject();
        return;
    }
    m_bEnteredByHint = true;
    if (m_bCheckedByCaller) {
        // The caller tries the answer and shows the password once it is known.
        m_strAnswerGiven = hint.answer();
        QDialog::accept();
        return;
    }
    // Reached only after a correct answer, so the known password is shown and then taken as if it
    // had been typed.
    m_prompts.Inform(this, RecoveredPasswordText(m_strExpectedPassword));
    m_strPassword = m_strExpectedPassword;
    QDialog::accept();
}

QString CEnterPasswordDlg::RecoveredPasswordText(const std::string& password) {
    // For the bytes abc, this yields the text Your Password is, a line break, then abc in double
    // quotes.
    return QStringLiteral("Your Password is \n\"") + FromFileText(password) + QStringLiteral("\"");
}

}  // namespace quillock
