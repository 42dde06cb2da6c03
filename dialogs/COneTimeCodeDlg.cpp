// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/COneTimeCodeDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <ctime>
#include <stdexcept>

#include "dialogs/Prompts.h"
#include "store/TotpSettings.h"
#include "widgets/CGuiButton.h"
#include "widgets/DialogTheme.h"

namespace quillock {

// Takes a one-time code setup as text and parses it with TotpSettings on every edit, showing
// either the current code with its seconds left or the parse error. On OK the text is parsed
// again, an empty label is filled with the item's title kept since construction, and the settings'
// address is stored in m_address. In accept, a parse that throws invalid_argument is reported
// through Prompts and leaves the dialog open with focus on the field.
COneTimeCodeDlg::COneTimeCodeDlg(Prompts& prompts, QString itemTitle, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_itemTitle(std::move(itemTitle)) {
    setWindowTitle(QStringLiteral("Set Up One-Time Code"));

    auto* label = new QLabel(
        QStringLiteral("&Paste the otpauth:// address of the one-time code, or the secret key "
                       "(base32) the site shows beside its QR code:"),
        this);
    label->setWordWrap(true);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("address"));
    // The secret is as good as a password: shown only while it is typed or pasted.
    m_edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    label->setBuddy(m_edit);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setWordWrap(true);
    connect(m_edit, &QLineEdit::textChanged, this, &COneTimeCodeDlg::UpdatePreview);

    auto* ok = new CGuiButton(QStringLiteral("OK"), QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new CGuiButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);
    // The width is fixed at 480, and the height is whatever the layout asks for.
    resize(480, sizeHint().height());
    // Run once so the preview matches the starting text; after that, textChanged (fired by SetText
    // too) keeps it current.
    UpdatePreview();
    ApplyDialogTheme(this);
}

void COneTimeCodeDlg::SetText(const QString& text) {
    m_edit->setText(text);
}

void COneTimeCodeDlg::UpdatePreview() {
    const QString text = m_edit->text();
    // Blank or whitespace-only text clears the preview instead of showing a parse error.
    if (text.trimmed().isEmpty()) {
        m_preview->clear();
        return;
    }
    try {
        const TotpSettings settings = TotpSettings::Parse(text.toStdString());
        // One time value serves both numbers, so the code and its seconds left describe the same
        // moment.
        const std::time_t now = std::time(nullptr);
        m_preview->setText(QStringLiteral("Code now: %1 (%2 s left)")
                               .arg(QString::fromStdString(settings.CodeAt(now)))
                               .arg(settings.SecondsLeftAt(now)));
    } catch (const std::exception& e) {
        // Any std::exception from parsing or from making the code becomes the preview text, so
        // half-typed input never leaves the slot with an exception.
        m_preview->setText(QString::fromUtf8(e.what()));
    }
}

void COneTimeCodeDlg::accept() {
    try {
        // Parsed again here instead of reusing the preview, so the address matches the text at the
        // moment of OK.
        TotpSettings settings = TotpSettings::Parse(m_edit->text().toStdString());
        // The item title is used only when the parsed settings carry no label of their own.
        if (settings.label().empty())
            settings.SetLabel(m_itemTitle.toStdString());
        m_address = settings.ToUri();
    } catch (const std::invalid_argument& e) {
        // Only invalid_argument is caught here. The user is told why and the field gets focus
        // again.
        m_prompts.Inform(this, QString::fromUtf8(e.what()));
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace quillock
