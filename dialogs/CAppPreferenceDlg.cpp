// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CAppPreferenceDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

#include "document/AppSettings.h"
#include "widgets/CGuiButton.h"
#include "widgets/DialogTheme.h"

namespace quillock {

namespace {

// The list offers 5, 10, 15 and so on up to 60, which makes twelve entries.
constexpr int kListFirst = 5, kListLast = 60, kListStep = 5;

}  // namespace

CAppPreferenceDlg::CAppPreferenceDlg(AppSettings* settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Application Preference"));

    m_pEnableBox = new QCheckBox(QStringLiteral("&Secure Passwords (Enable Timeout)"), this);
    m_pEnableBox->setObjectName("enableTimeout");

    m_pMinutesBox = new QComboBox(this);
    m_pMinutesBox->setObjectName("minutes");
    // Editable, so any number can be typed, not only those in the list.
    m_pMinutesBox->setEditable(true);
    // Typed numbers are taken as they are; the list only offers the usual ones.
    m_pMinutesBox->setInsertPolicy(QComboBox::NoInsert);
    for (int minutes = kListFirst; minutes <= kListLast; minutes += kListStep)
        m_pMinutesBox->addItem(QString::number(minutes));

    m_pLockBox = new QCheckBox(QStringLiteral("Close Password File when the screen &locks"), this);
    m_pLockBox->setObjectName("closeOnLock");

    m_pSealBox = new QCheckBox(QStringLiteral("Seal &new files with strong encryption"), this);
    m_pSealBox->setObjectName("sealNewFiles");
    m_pSealBox->setToolTip(
        QStringLiteral("New files are encrypted with their master password; "
                       "the Windows program cannot open them."));
    // Without settings the box starts unchecked.
    m_pSealBox->setChecked(m_settings != nullptr && m_settings->GetSealNewFiles());

    m_autoSaveBox = new QCheckBox(QStringLiteral("Save after every &change"), this);
    m_autoSaveBox->setObjectName("autoSave");
    m_autoSaveBox->setToolTip(
        QStringLiteral("The open file is written to disk after each change, so no change "
                       "lives only in memory."));
    // Without settings the box shows the setting's default, which is on.
    m_autoSaveBox->setChecked(m_settings == nullptr || m_settings->GetAutoSave());

    auto* row = new QHBoxLayout;
    auto* minutesLabel = new QLabel(QStringLiteral("Close Password File &after"), this);
    // The buddy makes the label's mnemonic move focus to the minutes box.
    minutesLabel->setBuddy(m_pMinutesBox);
    row->addWidget(minutesLabel);
    row->addWidget(m_pMinutesBox);
    row->addWidget(new QLabel(QStringLiteral("minutes of inactivity."), this));
    row->addStretch(1);

    // OK and Cancel follow the theme: plain under Office XP, drawn under Office 2003.
    auto* ok = new CGuiButton(QStringLiteral("OK"), QStringLiteral("OK"), this);
    ok->setObjectName("ok");
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    ok->setDefault(true);
    auto* cancel = new CGuiButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
    cancel->setObjectName("cancel");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEnableBox);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("(Minimum 5 minutes)"), this));
    layout->addWidget(m_pLockBox);
    layout->addWidget(m_pSealBox);
    layout->addWidget(m_autoSaveBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The minutes box is enabled only while the switch is checked. SetTimeout also sets this
    // directly, because setChecked emits toggled only when the state actually changes.
    connect(m_pEnableBox, &QCheckBox::toggled, m_pMinutesBox, &QWidget::setEnabled);
    // The constructor shows the defaults (on, 5 minutes, close on lock); the caller's SetTimeout
    // and SetCloseOnLock replace them before the dialog opens.
    SetTimeout(m_bTimeoutEnabled, m_nTimeoutMinutes);
    SetCloseOnLock(m_bCloseOnLock);
    ApplyDialogTheme(this);
}

// Any nonzero enabled counts as on, but the value is stored as given. On the editable box,
// setCurrentText puts the number into its edit field, so a value not in the list, e.g. 7, still
// shows.
void CAppPreferenceDlg::SetTimeout(int enabled, int minutes) {
    m_bTimeoutEnabled = enabled;
    m_nTimeoutMinutes = minutes;
    m_pEnableBox->setChecked(enabled != 0);
    m_pMinutesBox->setEnabled(enabled != 0);
    m_pMinutesBox->setCurrentText(QString::number(minutes));
}

void CAppPreferenceDlg::SetCloseOnLock(bool close) {
    m_bCloseOnLock = close;
    m_pLockBox->setChecked(close);
}

// For "  15 min" the blanks are skipped and the digits give 15, stopping at the space. "", "abc"
// and "-5" all give 0, since a sign is not a digit.
int CAppPreferenceDlg::ParseMinutes(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // For "99999999999" the value passes INT_MAX at the tenth digit and INT_MAX is returned.
        // The check after each digit keeps the long long far from its own limit.
        value = value * 10 + (text[i].unicode() - u'0');
        // A number beyond what the setting holds means "as long as possible".
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    // The value is at most INT_MAX here, so the cast keeps it unchanged.
    return static_cast<int>(value);
}

void CAppPreferenceDlg::accept() {
    // The widgets are read back into the members before anything else, so the getters report the
    // choice even without settings. Cancel leaves the values that SetTimeout and SetCloseOnLock
    // set.
    m_bTimeoutEnabled = m_pEnableBox->isChecked() ? 1 : 0;
    m_nTimeoutMinutes = ParseMinutes(m_pMinutesBox->currentText());
    m_bCloseOnLock = m_pLockBox->isChecked();
    if (m_settings) {
        // The switch goes first, then the minutes, then the lock switch.
        m_settings->SaveTimeoutSettings(m_bTimeoutEnabled, m_nTimeoutMinutes);
        m_settings->SetCloseOnLock(m_bCloseOnLock ? 1 : 0);
        // The seal and save-after-change choices are read straight from their boxes; the dialog
        // keeps no member or getter for them.
        m_settings->SetSealNewFiles(m_pSealBox->isChecked());
        m_settings->SetAutoSave(m_autoSaveBox->isChecked());
    }
    // Closing comes last, so the settings are already written when the caller sees the dialog
    // accepted.
    QDialog::accept();
}

}  // namespace quillock
