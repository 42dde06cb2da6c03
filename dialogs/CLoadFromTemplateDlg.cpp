// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CLoadFromTemplateDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/PathRow.h"
#include "dialogs/Prompts.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogTheme.h"

namespace quillock {

// Collects two paths, a new password file to create and a template to start it from, each set only
// through a browse prompt that stores it in a member string and shows it in a path row. The
// constructor builds both rows, connects each browse button to its handler and puts focus on the
// first browse button. The Prompts object passed in supplies every file chooser and every message.
// accept keeps the dialog open until both paths have been chosen, checking the new file first, so
// newFilePath and templatePath are only both filled once the dialog is accepted.
CLoadFromTemplateDlg::CLoadFromTemplateDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Load From Template"));

    auto* intro = new QLabel(QStringLiteral("Start a new password file from a template: it takes "
                                            "the template's categories, field names, colours and "
                                            "master password."),
                             this);
    intro->setWordWrap(true);

    const PathRow newFile =
        PathRow::Make(this, "newFilePath", QStringLiteral("Choose where to save the new file"),
                      QStringLiteral("&Browse..."), "browseNewFile");
    // The edit only shows the path. accept checks the member string instead, and only
    // OnBrowseNewFile sets that.
    m_pNewFileEdit = newFile.edit;
    newFile.browse->setAccessibleName(QStringLiteral("Browse for the new file"));
    connect(newFile.browse, &QPushButton::clicked, this, &CLoadFromTemplateDlg::OnBrowseNewFile);

    const PathRow templateFile =
        PathRow::Make(this, "templatePath", QStringLiteral("Choose the template to start from"),
                      QStringLiteral("Br&owse..."), "browseTemplate");
    m_pTemplateEdit = templateFile.edit;
    templateFile.browse->setAccessibleName(QStringLiteral("Browse for the template"));
    connect(templateFile.browse, &QPushButton::clicked, this,
            &CLoadFromTemplateDlg::OnBrowseTemplate);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New file:"), newFile.layout);
    form->addRow(QStringLiteral("Template:"), templateFile.layout);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Focus starts on a browse button because typing into the edit never fills the member that
    // accept checks.
    newFile.browse->setFocus();
    ApplyDialogTheme(this);
}

void CLoadFromTemplateDlg::OnBrowseNewFile() {
    const QString chosen =
        m_prompts.SaveFileName(this, QStringLiteral("New Password File"),
                               QStringLiteral("Password Files (*.qlk)"), QStringLiteral("qlk"));
    // An empty result (the prompt cancelled) leaves the stored path and the shown text as they
    // were, so an earlier choice survives.
    if (chosen.isEmpty()) {
        return;
    }
    // Stored first, because accept reads this member and not the edit's text.
    m_strNewFilePath = chosen;
    PathRow::ShowPath(m_pNewFileEdit, chosen);
}

void CLoadFromTemplateDlg::OnBrowseTemplate() {
    const QString chosen = m_prompts.OpenFileName(this, QStringLiteral("Template"),
                                                  QStringLiteral("Password Template Files (*.qlt)"),
                                                  QStringLiteral("qlt"));
    if (chosen.isEmpty()) {
        return;
    }
    // Same order as the new file: the member is set before the row shows it.
    m_strTemplatePath = chosen;
    PathRow::ShowPath(m_pTemplateEdit, chosen);
}

// Checks the new file before the template and returns without closing at the first gap, so the
// user sees one message at a time.
void CLoadFromTemplateDlg::accept() {
    if (m_strNewFilePath.isEmpty()) {
        m_prompts.Inform(this, QStringLiteral("Please browse and enter a new file to be saved."));
        return;
    }
    if (m_strTemplatePath.isEmpty()) {
        m_prompts.Inform(this, QStringLiteral("Please select a template file."));
        return;
    }
    QDialog::accept();
}

}  // namespace quillock
