#include "dialogs/CChangePasswordDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "document/FileText.h"
#include "dialogs/Prompts.h"
#include "widgets/DialogTheme.h"

namespace quillock {
namespace {

QLineEdit* MakePasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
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

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Old password:"), m_pOldEdit);
    form->addRow(QStringLiteral("&New password:"), m_pNewEdit);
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
    const auto old = ToFileText(m_pOldEdit->text());
    if (!old) {
        m_prompts.Inform(this, UnstorableTextMessage(QStringLiteral("old password")));
        m_pOldEdit->setFocus();
        m_pOldEdit->selectAll();
        return;
    }
    m_strOldPassword = *old;
    if (m_strOldPassword != m_strCurrentPassword) {
        // No second try: whoever does not know the password starts over from the menu.
        m_prompts.Inform(this, QStringLiteral("You have entered a Wrong Password."));
        reject();
        return;
    }

    const auto typedNew = ToFileText(m_pNewEdit->text());
    if (!typedNew) {
        m_prompts.Inform(this, UnstorableTextMessage(QStringLiteral("new password")));
        m_pNewEdit->setFocus();
        m_pNewEdit->selectAll();
        return;
    }
    const auto confirm = ToFileText(m_pConfirmEdit->text());
    if (!confirm) {
        m_prompts.Inform(this, UnstorableTextMessage(QStringLiteral("confirm new password")));
        m_pConfirmEdit->setFocus();
        m_pConfirmEdit->selectAll();
        return;
    }
    m_strConfirmPassword = *confirm;
    if (*typedNew != m_strConfirmPassword) {
        m_prompts.Inform(this,
                         QStringLiteral("The new password and confirm new password do not match."));
        m_pNewEdit->clear();
        m_pConfirmEdit->clear();
        m_pNewEdit->setFocus();
        return;
    }
    m_strNewPassword = *typedNew;
    m_prompts.Inform(this, QStringLiteral("Password has been changed successfully."));
    QDialog::accept();
}

}  // namespace quillock
