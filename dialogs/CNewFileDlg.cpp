// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CNewFileDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/CHintQuestionDlg.h"
#include "dialogs/FieldCheck.h"
#include "dialogs/PathRow.h"
#include "dialogs/Prompts.h"
#include "dialogs/StrengthMeter.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"
#include "widgets/SecretSelectionGuard.h"

namespace quillock {

// Gathers what a new password file or template needs: a path chosen by browsing, a master password
// typed twice with a live strength meter, a hint question and answer, and whether to seal the
// file. The constructor builds the form and starts as a plain file; SetTemplateFlag changes the
// caption and the file type that OnBrowse offers. accept checks the fields in turn through shared
// helpers and stops at the first refusal. Only when all checks pass does it copy the texts into
// the members that path, password, question and answer return.
CNewFileDlg::CNewFileDlg(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    const PathRow pathRow =
        PathRow::Make(this, "path", QStringLiteral("Choose where to save it with Browse"),
                      QStringLiteral("&Browse..."), "browse");
    m_pPathEdit = pathRow.edit;
    connect(pathRow.browse, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);

    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_strengthMeter = new StrengthMeter(this);
    // The meter follows every change to the first password field. The confirm field has no meter.
    connect(m_pPasswordEdit, &QLineEdit::textChanged, m_strengthMeter, &StrengthMeter::Show);
    SecretSelectionGuard::Protect(m_pPasswordEdit);
    m_pConfirmEdit = new QLineEdit(this);
    m_pConfirmEdit->setObjectName("confirm");
    m_pConfirmEdit->setEchoMode(QLineEdit::Password);
    SecretSelectionGuard::Protect(m_pConfirmEdit);

    // The ready-made questions in list order; the user may type another one.
    m_pQuestionBox = CHintQuestionDlg::MakeQuestionBox(this, CHintQuestionDlg::LoadQuestionList());

    m_pAnswerEdit = new QLineEdit(this);
    m_pAnswerEdit->setObjectName("answer");

    auto* hintNote = new QLabel(
        QStringLiteral("The hint question lets you see the password again if you forget it."),
        this);
    hintNote->setWordWrap(true);

    // Sealed files are encrypted with the master password; the legacy format only hides the
    // texts, under a key anyone can find.
    m_sealBox = new QCheckBox(
        QStringLiteral("Protect with strong encryption (only Quillock can open the file)"), this);
    m_sealBox->setObjectName("seal");
    // Sealed by default; SetSealed can change this before the dialog is shown.
    m_sealBox->setChecked(true);
    auto* sealNote =
        new QLabel(QStringLiteral("The Windows program cannot open sealed files."), this);
    sealNote->setObjectName("sealNote");
    sealNote->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), pathRow.layout);
    form->addRow(QStringLiteral("&Password:"), m_pPasswordEdit);
    form->addRow(QStringLiteral("Strength:"), m_strengthMeter);
    form->addRow(QStringLiteral("&Confirm password:"), m_pConfirmEdit);
    form->addRow(hintNote);
    form->addRow(QStringLiteral("Hint &question:"), m_pQuestionBox);
    form->addRow(QStringLiteral("Hint &answer:"), m_pAnswerEdit);
    form->addRow(m_sealBox);
    form->addRow(sealNote);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Where the file goes is the first thing to settle.
    pathRow.browse->setFocus();
    // Sets the plain-file caption. A caller making a template calls SetTemplateFlag(true)
    // afterwards, which also switches OnBrowse to ".qlt".
    SetTemplateFlag(false);
    ApplyDialogTheme(this);
}

void CNewFileDlg::SetTemplateFlag(bool isTemplate) {
    m_bTemplate = isTemplate;
    setWindowTitle(isTemplate ? QStringLiteral("New Quillock Template")
                              : QStringLiteral("New Quillock File"));
}

void CNewFileDlg::SetSealed(bool sealed) {
    m_sealBox->setChecked(sealed);
}

bool CNewFileDlg::sealed() const {
    return m_sealBox->isChecked();
}

void CNewFileDlg::OnBrowse() {
    // The window title doubles as the prompt's caption, so the prompt follows the template flag.
    const QString chosen =
        m_bTemplate
            ? m_prompts.SaveFileName(this, windowTitle(),
                                     QStringLiteral("Password Template Files (*.qlt)"),
                                     QStringLiteral("qlt"))
            : m_prompts.SaveFileName(this, windowTitle(), QStringLiteral("Password Files (*.qlk)"),
                                     QStringLiteral("qlk"));
    // A cancelled prompt keeps any path already shown.
    if (chosen.isEmpty()) {
        return;
    }
    PathRow::ShowPath(m_pPathEdit, chosen);
    // Focus moves on to the password, the next field to fill.
    m_pPasswordEdit->setFocus();
}

void CNewFileDlg::accept() {
    // Read from the edit, which only OnBrowse fills; this dialog keeps no separate member for the
    // path until OK.
    if (m_pPathEdit->text().isEmpty()) {
        m_prompts.Inform(this, QStringLiteral("Please browse and enter a new file to be saved."));
        return;
    }

    // A refused text keeps its place in the field, unselected.
    const auto password =
        FieldFileText(m_prompts, this, m_pPasswordEdit, QStringLiteral("password"), Refocus::Focus);
    // FieldFileText yields nothing once it has refused a text and told the user, so each step here
    // just returns and the dialog stays open.
    if (!password) {
        return;
    }
    const auto confirm = FieldFileText(m_prompts, this, m_pConfirmEdit,
                                       QStringLiteral("confirm password"), Refocus::Focus);
    if (!confirm) {
        return;
    }
    // The question box is checked without a Refocus argument, unlike the line edits.
    const auto question =
        FieldFileText(m_prompts, this, m_pQuestionBox, QStringLiteral("hint question"));
    if (!question) {
        return;
    }
    const auto answer = FieldFileText(m_prompts, this, m_pAnswerEdit, QStringLiteral("hint answer"),
                                      Refocus::Focus);
    if (!answer) {
        return;
    }
    // Compared only after all four texts have converted, so the two converted texts are compared,
    // not the shown ones. On a mismatch the whole confirm text is selected for retyping.
    if (*confirm != *password) {
        RefuseField(m_prompts, this, QStringLiteral("Password and Confirm Password do not match."),
                    m_pConfirmEdit, Refocus::SelectAll);
        return;
    }
    // A question without its answer is refused first, and only then does the master password get
    // its own confirmation check.
    if (!CheckHintAnswered(m_prompts, this, *question, *answer, m_pAnswerEdit) ||
        !ConfirmMasterPassword(m_prompts, this, m_pPasswordEdit)) {
        return;
    }
    // The members are written only here, so after Cancel or any refusal they keep their earlier
    // values.
    m_strPassword = *password;
    m_strQuestion = *question;
    m_strAnswer = *answer;
    m_strPath = m_pPathEdit->text();
    QDialog::accept();
}

}  // namespace quillock
