// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace quillock {

class Prompts;
class StrengthMeter;

// "Change Password": the current master password once (a wrong one ends the dialog at once),
// then the new one twice, with its strength shown while it is typed; a very weak one is kept
// only once the user confirms it. Texts given and taken are file bytes.
class CChangePasswordDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CChangePasswordDlg(Prompts& prompts, QWidget* parent = nullptr);

    // The open file's master password, which the old-password field must match byte for byte.
    void SetCurrentPassword(const std::string& password);

    // After OK: the new password (possibly empty).
    const std::string& newPassword() const { return m_strNewPassword; }

    void accept() override;

  private:
    Prompts& m_prompts;
    std::string m_strCurrentPassword;
    std::string m_strOldPassword;
    std::string m_strNewPassword;
    std::string m_strConfirmPassword;

    QLineEdit* m_pOldEdit;
    QLineEdit* m_pNewEdit;
    QLineEdit* m_pConfirmEdit;
    StrengthMeter* m_strengthMeter;
};

}  // namespace quillock
