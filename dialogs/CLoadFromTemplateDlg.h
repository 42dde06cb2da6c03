// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace quillock {

class Prompts;

// "Load From Template": the path of the new password file to start and the template it starts
// from, each chosen only through its browse button.
class CLoadFromTemplateDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CLoadFromTemplateDlg(Prompts& prompts, QWidget* parent = nullptr);

    // The chosen paths; empty until chosen.
    const QString& newFilePath() const { return m_strNewFilePath; }
    const QString& templatePath() const { return m_strTemplatePath; }

    void accept() override;

  private:
    void OnBrowseNewFile();
    void OnBrowseTemplate();

    Prompts& m_prompts;
    QString m_strNewFilePath;
    QString m_strTemplatePath;

    QLineEdit* m_pNewFileEdit;
    QLineEdit* m_pTemplateEdit;
};

}  // namespace quillock
