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
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"
#include "store/PasswordStrength.h"
#include "store/StoreError.h"

namespace quillock {

using namespace cmd;

namespace {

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

SealCommands::SealCommands(CMainFrame& frame, PasswordDocument& document)
    : m_frame(frame), m_doc(document) {
    m_formatPane = new QLabel(m_frame.statusBar());
    m_formatPane->setObjectName("fileFormat");
    m_frame.statusBar()->addPermanentWidget(m_formatPane);
    if (QAction* action = m_frame.CommandAction(ID_SEAL_FILE))
        action->setCheckable(true);
    connect(&m_doc, &PasswordDocument::formatChanged, this, &SealCommands::ShowFormat);
    connect(&m_doc, &PasswordDocument::opened, this, &SealCommands::ShowFormat);
    connect(&m_doc, &PasswordDocument::closed, this, &SealCommands::ShowFormat);
    ShowFormat();
}

SealCommands::~SealCommands() {
    // The handlers are made again when the prompts change; the pane goes with these ones.
    delete m_formatPane.data();
}

void SealCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_SEAL_FILE, [this] { OnSealFile(); });
}

bool SealCommands::SealNewFiles() const {
    const AppSettings* settings = m_frame.Settings();
    return settings == nullptr || settings->GetSealNewFiles();
}

void SealCommands::OnSealFile() {
    if (m_doc.IsOpen()) {
        if (!m_doc.IsSealed())
            SealLegacyFile();
        else if (m_frame.Prompts().AskYesNo(&m_frame, kUnsealQuestion))
            ChangeFormat(false);
    }
    // The menu ticked or unticked its entry on the click; it shows the file's state instead.
    ShowFormat();
}

bool SealCommands::SealForText() {
    if (m_doc.IsOpen() && !m_doc.IsSealed())
        SealLegacyFile();
    ShowFormat();
    return m_doc.IsOpen() && m_doc.IsSealed();
}

void SealCommands::ChangeFormat(bool sealed) {
    try {
        m_doc.SetSealed(sealed);
    } catch (const StoreError& error) {
        // A text the other format cannot hold: the user changes it first.
        m_frame.Prompts().Stop(
            &m_frame,
            QStringLiteral("The file stays %1: %2.\n\nChange that text, then try again.")
                .arg(sealed ? QStringLiteral("in the legacy format") : QStringLiteral("sealed"),
                     QString::fromStdString(error.detail())));
    }
}

void SealCommands::SealLegacyFile() {
    FileLifecycle& files = m_frame.Files();
    // The hint answer opens a sealed file too: a weak one is changed first, or nothing is sealed.
    if (!files.HintAnswerGuardsSealedFile(m_doc.Settings().hintAnswer)) {
        if (!m_frame.Prompts().AskYesNo(&m_frame, QStringLiteral("Change the hint now?")))
            return;
        files.OnChangeHint();
        if (!PasswordStrength::GuardsSealedFile(
                FromFileText(m_doc.Settings().hintAnswer).toStdString()))
            return;
    }
    ChangeFormat(true);
    if (m_doc.IsSealed() && m_frame.Prompts().AskYesNo(&m_frame, kChangePasswordOffer))
        files.OnChangePassword();
}

void SealCommands::NoticeIfLegacy() {
    AppSettings* settings = m_frame.Settings();
    if (!m_doc.IsOpen() || m_doc.IsSealed() || m_noticed.contains(m_doc.Path()) ||
        (settings != nullptr && settings->GetHideLegacyNotice()))
        return;
    m_noticed.insert(m_doc.Path());
    bool hide = false;
    m_frame.Prompts().Notice(&m_frame, kLegacyNotice.arg(m_doc.Path()), hide);
    if (hide && settings != nullptr)
        settings->SetHideLegacyNotice(true);
}

void SealCommands::ShowFormat() {
    const bool open = m_doc.IsOpen();
    const bool sealed = open && m_doc.IsSealed();
    if (QAction* action = m_frame.CommandAction(ID_SEAL_FILE))
        action->setChecked(sealed);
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
