// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quillock {

class Prompts;
class StrengthMeter;

// "New Quillock File" (or "New Quillock Template"): where the new file goes, its master
// password typed twice (with its strength shown while it is typed; a very weak one is kept only
// once the user confirms it), the hint question and answer that can recover the password (a
// question needs its answer), and whether the file is sealed. The path is chosen only through
// the browse button. Texts taken are file bytes.
class CNewFileDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CNewFileDlg(Prompts& prompts, QWidget* parent = nullptr);

    // A template gets its own caption and is browsed for as ".qlt".
    void SetTemplateFlag(bool isTemplate);
    bool templateFlag() const { return m_bTemplate; }

    // The box "Protect with strong encryption": ticked, the new file is sealed.
    void SetSealed(bool sealed);
    bool sealed() const;

    // After OK: the chosen path and the typed values.
    const QString& path() const { return m_strPath; }
    const std::string& password() const { return m_strPassword; }
    const std::string& question() const { return m_strQuestion; }
    const std::string& answer() const { return m_strAnswer; }

    void accept() override;

  private:
    void OnBrowse();

    Prompts& m_prompts;
    bool m_bTemplate = false;
    QString m_strPath;
    std::string m_strPassword;
    std::string m_strQuestion;
    std::string m_strAnswer;

    QLineEdit* m_pPathEdit;
    QLineEdit* m_pPasswordEdit;
    QLineEdit* m_pConfirmEdit;
    QComboBox* m_pQuestionBox;
    QLineEdit* m_pAnswerEdit;
    StrengthMeter* m_strengthMeter;
    QCheckBox* m_sealBox;
};

}  // namespace quillock
