// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/SealCommands.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "frame/FileLifecycle.h"
#include "store/PasswordStrength.h"
#include "store/StoreError.h"

namespace quillock {

using namespace cmd;

namespace {

// NoticeIfLegacy fills %1 with the open file's path.
const QString kLegacyNotice = QStringLiteral(
    "\"%1\" is stored in the legacy format, which the Windows program reads too.\n\n"
    "In that format the master password keeps the file from opening in Quillock, and its texts "
    "are not plain to see, but the file is not encrypted with the password: anyone who has a "
    "copy of it can read every password in it without the master password.\n\n"
    "Sealing the file encrypts it with its master password, so that it cannot be read without "
    "that password (or the answer to its hint question). The Windows program cannot open sealed "
    "files.\n\n"
    "To seal this file, choose File Settings > Seal File with Strong Encryption; it is sealed "
    "when it is next saved.");

const QString kUnsealQuestion = QStringLiteral(
    "Store this file in the legacy format again?\n\n"
    "From its next save on it is no longer encrypted with its master password: anyone who has a "
    "copy of it can read every password in it. Do this only for a program that cannot open "
    "sealed files, such as the Windows program.");

const QString kChangePasswordOffer = QStringLiteral(
    "The file is sealed from its next save on.\n\n"
    "Its master password stays as it was, and every earlier unsealed copy of this file (a "
    "backup, a synchronised or mailed copy) gives that password away to anyone who has one. "
    "Change the master password now?");

}  // namespace

// The pane is parented to the status bar. The three connections keep the check mark and the pane
// in step with opening, closing and format changes. The final ShowFormat sets the starting state.
SealCommands::SealCommands(Context context)
    : m_c(std::move(context)) {
    if (m_c.statusBar != nullptr) {
        m_formatPane = new QLabel(m_c.statusBar);
        m_formatPane->setObjectName("fileFormat");
        m_c.statusBar->addPermanentWidget(m_formatPane);
    }
    if (m_c.sealAction != nullptr)
        m_c.sealAction->setCheckable(true);
    connect(&m_c.document, &PasswordDocument::formatChanged, this, &SealCommands::ShowFormat);
    connect(&m_c.document, &PasswordDocument::opened, this, &SealCommands::ShowFormat);
    connect(&m_c.document, &PasswordDocument::closed, this, &SealCommands::ShowFormat);
    ShowFormat();
}

// m_formatPane is a QPointer, so it becomes null if the status bar already deleted the pane, and
// deleting null does nothing.
SealCommands::~SealCommands() {
    // The pane goes with the commands.
    delete m_formatPane.data();
}

void SealCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_SEAL_FILE, [this] { OnSealFile(); });
}

// No settings object means new files are sealed.
bool SealCommands::SealNewFiles() const {
    const AppSettings* settings = m_c.settings();
    return settings == nullptr || settings->GetSealNewFiles();
}

// Covers three cases: with no open file it only resyncs the check mark, a legacy file goes through
// SealLegacyFile, and a sealed file is unsealed only after the user agrees. ShowFormat runs in
// every case, including a declined question.
void SealCommands::OnSealFile() {
    if (m_c.document.IsOpen()) {
        if (!m_c.document.IsSealed())
            SealLegacyFile();
        else if (m_c.prompts.AskYesNo(m_c.panes.Window(), kUnsealQuestion))
            ChangeFormat(false);
    }
    // The menu ticked or unticked its entry on the click; it shows the file's state instead.
    ShowFormat();
}

// Returns false when no file is open, when the user declines to change a weak hint, or when
// sealing throws.
bool SealCommands::SealForText() {
    if (m_c.document.IsOpen() && !m_c.document.IsSealed())
        SealLegacyFile();
    ShowFormat();
    return m_c.document.IsOpen() && m_c.document.IsSealed();
}

// SetSealed reports a text the target format cannot hold by throwing StoreError. The message then
// names the format the file keeps: a failed seal leaves it "in the legacy format".
void SealCommands::ChangeFormat(bool sealed) {
    try {
        m_c.document.SetSealed(sealed);
    } catch (const StoreError& error) {
        // A text the other format cannot hold: the user changes it first.
        m_c.prompts.Stop(
            m_c.panes.Window(),
            QStringLiteral("The file stays %1: %2.\n\nChange that text, then try again.")
                .arg(sealed ? QStringLiteral("in the legacy format") : QStringLiteral("sealed"),
                     QString::fromStdString(error.detail())));
    }
}

// The hint answer is checked before sealing. If it is too weak and the user declines, nothing
// changes. After OnChangeHint the new answer is measured again with PasswordStrength, so a
// cancelled or still-weak change also stops here.
void SealCommands::SealLegacyFile() {
    FileLifecycle& files = m_c.files;
    // The hint answer opens a sealed file too: a weak one is changed first, or nothing is sealed.
    if (!files.HintAnswerGuardsSealedFile(m_c.document.Settings().hintAnswer)) {
        if (!m_c.prompts.AskYesNo(m_c.panes.Window(), QStringLiteral("Change the hint now?")))
            return;
        files.OnChangeHint();
        if (!PasswordStrength::GuardsSealedFile(
                FromFileText(m_c.document.Settings().hintAnswer).toStdString()))
            return;
    }
    ChangeFormat(true);
    // IsSealed is checked because ChangeFormat may have caught an error and left the file
    // unsealed; in that case no password change is offered.
    if (m_c.document.IsSealed() && m_c.prompts.AskYesNo(m_c.panes.Window(), kChangePasswordOffer))
        files.OnChangePassword();
}

// Returns early when no file is open, the file is sealed, this path was already noticed, or the
// user chose to hide the notice. m_noticed lives as long as this object, so each path is told at
// most once.
void SealCommands::NoticeIfLegacy() {
    AppSettings* settings = m_c.settings();
    if (!m_c.document.IsOpen() || m_c.document.IsSealed() || m_noticed.contains(m_c.document.Path()) ||
        (settings != nullptr && settings->GetHideLegacyNotice()))
        return;
    // The path is recorded before the notice is shown, so it is recorded even when the user simply
    // closes the notice.
    m_noticed.insert(m_c.document.Path());
    bool hide = false;
    m_c.prompts.Notice(m_c.panes.Window(), kLegacyNotice.arg(m_c.document.Path()), hide);
    // The "don't show again" choice is kept only when there is a settings object to store it.
    if (hide && settings != nullptr)
        settings->SetHideLegacyNotice(true);
}

// With no open file, `sealed` is false and the pane shows empty text and no tooltip.
void SealCommands::ShowFormat() {
    const bool open = m_c.document.IsOpen();
    const bool sealed = open && m_c.document.IsSealed();
    if (m_c.sealAction != nullptr)
        m_c.sealAction->setChecked(sealed);
    if (m_formatPane.isNull())
        return;
    m_formatPane->setText(!open    ? QString()
                          : sealed ? QStringLiteral("Sealed")
                                   : QStringLiteral("Legacy"));
    m_formatPane->setToolTip(
        !open ? QString()
        : sealed
            ? QStringLiteral("Sealed: the open file is saved encrypted with its master password.")
            : QStringLiteral("Legacy: anyone who has the open file can read its passwords."));
}

}  // namespace quillock
