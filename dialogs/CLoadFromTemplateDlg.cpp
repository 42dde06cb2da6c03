#include "dialogs/CLoadFromTemplateDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "dialogs/Prompts.h"
#include "widgets/DialogTheme.h"

namespace quillock {
namespace {

// A read-only path field: paths come only from the file dialogs behind the browse buttons.
QLineEdit* MakePathEdit(QWidget* parent, const char* name, const QString& placeholder) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 50);
    return edit;
}

void ShowPath(QLineEdit* edit, const QString& path) {
    edit->setText(path);
    edit->setToolTip(path);
    edit->setCursorPosition(0);
}

}  // namespace

CLoadFromTemplateDlg::CLoadFromTemplateDlg(Prompts& prompts, QWidget* parent)
    : QDialog(parent), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Load From Template"));

    auto* intro = new QLabel(QStringLiteral("Start a new password file from a template: it takes "
                                            "the template's categories, field names, colours and "
                                            "master password."),
                             this);
    intro->setWordWrap(true);

    m_pNewFileEdit =
        MakePathEdit(this, "newFilePath", QStringLiteral("Choose where to save the new file"));
    auto* browseNewFile = new QPushButton(QStringLiteral("&Browse..."), this);
    browseNewFile->setObjectName("browseNewFile");
    browseNewFile->setAutoDefault(false);
    browseNewFile->setAccessibleName(QStringLiteral("Browse for the new file"));
    connect(browseNewFile, &QPushButton::clicked, this, &CLoadFromTemplateDlg::OnBrowseNewFile);
    auto* newFileRow = new QHBoxLayout;
    newFileRow->addWidget(m_pNewFileEdit, 1);
    newFileRow->addWidget(browseNewFile);

    m_pTemplateEdit =
        MakePathEdit(this, "templatePath", QStringLiteral("Choose the template to start from"));
    auto* browseTemplate = new QPushButton(QStringLiteral("Br&owse..."), this);
    browseTemplate->setObjectName("browseTemplate");
    browseTemplate->setAutoDefault(false);
    browseTemplate->setAccessibleName(QStringLiteral("Browse for the template"));
    connect(browseTemplate, &QPushButton::clicked, this, &CLoadFromTemplateDlg::OnBrowseTemplate);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_pTemplateEdit, 1);
    templateRow->addWidget(browseTemplate);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New file:"), newFileRow);
    form->addRow(QStringLiteral("Template:"), templateRow);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    browseNewFile->setFocus();
    ApplyDialogTheme(this);
}

void CLoadFromTemplateDlg::OnBrowseNewFile() {
    const QString chosen =
        m_prompts.SaveFileName(this, QStringLiteral("New Password File"),
                               QStringLiteral("Password Files (*.qlk)"), QStringLiteral("qlk"));
    if (chosen.isEmpty()) {
        return;
    }
    m_strNewFilePath = chosen;
    ShowPath(m_pNewFileEdit, chosen);
}

void CLoadFromTemplateDlg::OnBrowseTemplate() {
    const QString chosen = m_prompts.OpenFileName(this, QStringLiteral("Template"),
                                                  QStringLiteral("Password Template Files (*.qlt)"),
                                                  QStringLiteral("qlt"));
    if (chosen.isEmpty()) {
        return;
    }
    m_strTemplatePath = chosen;
    ShowPath(m_pTemplateEdit, chosen);
}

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
