#include "dialogs/CNewFileDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "dialogs/CHintQuestionDlg.h"
#include "widgets/DialogButtons.h"
#include "document/FileText.h"
#include "dialogs/Prompts.h"
#include "widgets/DialogTheme.h"

namespace quillock {

CNewFileDlg::CNewFileDlg(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts) {
    m_pPathEdit = new QLineEdit(this);
    m_pPathEdit->setObjectName("path");
    // The path comes only from the browse button, so the file dialog has checked it.
    m_pPathEdit->setReadOnly(true);
    m_pPathEdit->setFocusPolicy(Qt::ClickFocus);
    m_pPathEdit->setPlaceholderText(QStringLiteral("Choose where to save it with Browse"));
    m_pPathEdit->setMinimumWidth(m_pPathEdit->fontMetrics().averageCharWidth() * 50);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName("browse");
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pPathEdit, 1);
    pathRow->addWidget(browse);

    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pConfirmEdit = new QLineEdit(this);
    m_pConfirmEdit->setObjectName("confirm");
    m_pConfirmEdit->setEchoMode(QLineEdit::Password);

    // The ready-made questions in list order; the user may type another one.
    m_pQuestionBox = CHintQuestionDlg::MakeQuestionBox(this, CHintQuestionDlg::LoadQuestionList());

    m_pAnswerEdit = new QLineEdit(this);
    m_pAnswerEdit->setObjectName("answer");

    auto* hintNote = new QLabel(
        QStringLiteral("The hint question lets you see the password again if you forget it."),
        this);
    hintNote->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), pathRow);
    form->addRow(QStringLiteral("&Password:"), m_pPasswordEdit);
    form->addRow(QStringLiteral("&Confirm password:"), m_pConfirmEdit);
    form->addRow(hintNote);
    form->addRow(QStringLiteral("Hint &question:"), m_pQuestionBox);
    form->addRow(QStringLiteral("Hint &answer:"), m_pAnswerEdit);

    auto* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Where the file goes is the first thing to settle.
    browse->setFocus();
    SetTemplateFlag(false);
    ApplyDialogTheme(this);
}

void CNewFileDlg::SetTemplateFlag(bool isTemplate) {
    m_bTemplate = isTemplate;
    setWindowTitle(isTemplate ? QStringLiteral("New Quillock Template")
                              : QStringLiteral("New Quillock File"));
}

void CNewFileDlg::OnBrowse() {
    const QString chosen =
        m_bTemplate
            ? m_prompts.SaveFileName(this, windowTitle(),
                                     QStringLiteral("Password Template Files (*.qlt)"),
                                     QStringLiteral("qlt"))
            : m_prompts.SaveFileName(this, windowTitle(), QStringLiteral("Password Files (*.qlk)"),
                                     QStringLiteral("qlk"));
    if (chosen.isEmpty()) {
        return;
    }
    m_pPathEdit->setText(chosen);
    m_pPathEdit->setToolTip(chosen);
    m_pPathEdit->setCursorPosition(0);
    m_pPasswordEdit->setFocus();
}

void CNewFileDlg::accept() {
    if (m_pPathEdit->text().isEmpty()) {
        m_prompts.Inform(this, QStringLiteral("Please browse and enter a new file to be saved."));
        return;
    }

    struct Field {
        QWidget* widget;
        QString text;
        const char* what;
        std::string* target;
    };
    const Field fields[] = {
        {m_pPasswordEdit, m_pPasswordEdit->text(), "password", &m_strPassword},
        {m_pConfirmEdit, m_pConfirmEdit->text(), "confirm password", &m_strConfirmPassword},
        {m_pQuestionBox, m_pQuestionBox->currentText(), "hint question", &m_strQuestion},
        {m_pAnswerEdit, m_pAnswerEdit->text(), "hint answer", &m_strAnswer},
    };
    for (const Field& field : fields) {
        const auto bytes = ToFileText(field.text);
        if (!bytes) {
            m_prompts.Inform(this, UnstorableTextMessage(QString::fromLatin1(field.what)));
            field.widget->setFocus();
            return;
        }
        *field.target = *bytes;
    }

    if (m_strConfirmPassword != m_strPassword) {
        m_prompts.Inform(this, QStringLiteral("Password and Confirm Password do not match."));
        m_pConfirmEdit->setFocus();
        m_pConfirmEdit->selectAll();
        return;
    }
    m_strPath = m_pPathEdit->text();
    QDialog::accept();
}

}  // namespace quillock
