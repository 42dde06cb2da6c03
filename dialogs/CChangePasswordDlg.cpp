// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CChangePasswordDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/FieldCheck.h"
#include "dialogs/Prompts.h"
#include "dialogs/StrengthMeter.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"
#include "widgets/SecretSelectionGuard.h"

namespace quillock {
namespace {

// Builds the password-change dialog and checks its three fields when OK is pressed. The
// constructor makes three masked edits through MakePasswordEdit, links the new-password edit to
// the strength meter and stacks them in a fixed-size form. SetCurrentPassword must be called
// before exec, because accept compares the old-password field with that stored text. accept then
// reads the new and confirmation fields in turn and returns early, leaving the dialog open, at the
// first field that fails. Only when every check passes is m_strNewPassword set and the dialog
// accepted.
QLineEdit* MakePasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    SecretSelectionGuard::Protect(edit);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 30);
    return edit;
}

}  // namespace

CChangePasswordDlg::CChangePasswordDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Change Password"));

    m_pOldEdit = MakePasswordEdit(this, "oldPassword");
    m_pNewEdit = MakePasswordEdit(this, "newPassword");
    m_pConfirmEdit = MakePasswordEdit(this, "confirmPassword");
    m_strengthMeter = new StrengthMeter(this);
    // Every change to the new-password text re-rates it, so the meter always matches the text now
    // typed.
    connect(m_pNewEdit, &QLineEdit::textChanged, m_strengthMeter, &StrengthMeter::Show);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Old password:"), m_pOldEdit);
    form->addRow(QStringLiteral("&New password:"), m_pNewEdit);
    form->addRow(QStringLiteral("Strength:"), m_strengthMeter);
    form->addRow(QStringLiteral("&Confirm new password:"), m_pConfirmEdit);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pOldEdit->setFocus();
    ApplyDialogTheme(this);
}

void CChangePasswordDlg::SetCurrentPassword(const std::string& password) {
    m_strCurrentPassword = password;
}

void CChangePasswordDlg::accept() {
    // An empty optional means the field's text cannot become file bytes. The early return leaves
    // the dialog open for another try, without rejecting it.
    const auto old = FieldFileText(m_prompts, this, m_pOldEdit, QStringLiteral("old password"));
    if (!old) {
        return;
    }
    m_strOldPassword = *old;
    if (m_strOldPassword != m_strCurrentPassword) {
        // No second try: whoever does not know the password starts over from the menu.
        m_prompts.Inform(this, QStringLiteral("You have entered a Wrong Password."));
        reject();
        return;
    }

    const auto typedNew =
        FieldFileText(m_prompts, this, m_pNewEdit, QStringLiteral("new password"));
    if (!typedNew) {
        return;
    }
    const auto confirm =
        FieldFileText(m_prompts, this, m_pConfirmEdit, QStringLiteral("confirm new password"));
    if (!confirm) {
        return;
    }
    m_strConfirmPassword = *confirm;
    // typedNew is only compared here, not stored, so a mismatch leaves m_strNewPassword as it was.
    if (*typedNew != m_strConfirmPassword) {
        // Both are typed again, from the first.
        RefuseField(m_prompts, this,
                    QStringLiteral("The new password and confirm new password do not match."),
                    m_pNewEdit, Refocus::Clear);
        // Refocus::Clear is asked for the new-password field only, so the confirmation field is
        // cleared here by hand.
        m_pConfirmEdit->clear();
        return;
    }
    // A false result keeps the dialog open with nothing changed. This is how a very weak password
    // the user declines is refused.
    if (!ConfirmMasterPassword(m_prompts, this, m_pNewEdit)) {
        return;
    }
    // Assigned only after every check, so newPassword() holds a password that matched its
    // confirmation.
    m_strNewPassword = *typedNew;
    m_prompts.Inform(this, QStringLiteral("Password has been changed successfully."));
    QDialog::accept();
}

}  // namespace quillock
