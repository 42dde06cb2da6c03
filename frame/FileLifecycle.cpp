#include "frame/FileLifecycle.h"

#include <QFileInfo>

#include <system_error>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/AppPaths.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/SealCommands.h"
#include "store/AtomicFile.h"
#include "store/PasswordFileReader.h"
#include "store/StoreError.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "widgets/WaitCursor.h"

namespace quillock {

using namespace cmd;

namespace {

const QString kPasswordFilter = QStringLiteral("Password Files (*.qlk)");
const QString kTemplateFilter = QStringLiteral("Password Template Files (*.qlt)");

// Unlocks a sealed file with a password known already, then, should that fail (the file was
// changed meanwhile), asks as `ask` does, from its first attempt.
SealedPasswordPrompt KnownPasswordFirst(SecretString known, SealedPasswordPrompt ask) {
    auto password = std::make_shared<SecretString>(std::move(known));
    return [password, ask](const SealedPromptState& state) -> std::optional<SealedEntry> {
        if (state.failedAttempts == 0)
            return SealedEntry{SecretString(password->str()), false};
        SealedPromptState asked = state;
        --asked.failedAttempts;
        return ask(asked);
    };
}

}  // namespace

void FileLifecycle::Register(CommandRouter& router) {
    router.SetHandler(ID_FILE_NEW, [this] { OnNew(false); });
    router.SetHandler(ID_NEW_TEMPLATE, [this] { OnNew(true); });
    router.SetHandler(ID_FILE_OPEN, [this] { OnOpen(); });
    router.SetHandler(ID_SAVE_FILE, [this] { SaveOpenFile(); });
    router.SetHandler(ID_SAVE_AS, [this] { OnSaveAs(); });
    router.SetHandler(ID_DELETE_FILE, [this] { OnDeleteFile(); });
    router.SetHandler(ID_CLOSE_FILE, [this] { OnClose(); });
    router.SetHandler(ID_LOAD_FROM_TEMPLATE, [this] { OnLoadFromTemplate(); });
    router.SetHandler(ID_EDIT_TEMPLATE, [this] { OnEditTemplate(); });
    router.SetHandler(ID_SAVE_AS_TEMPLATE, [this] { OnSaveAsTemplate(); });
    router.SetHandler(ID_REFRESH, [this] { OnRefresh(); });
    router.SetHandler(ID_CHANGE_PASSWORD, [this] { OnChangePassword(); });
    router.SetHandler(ID_CHANGE_HINT, [this] { OnChangeHint(); });
    m_frame.SetRecentFileHandler([this](int index) { OnRecentFile(index); });
}

void FileLifecycle::CommitViews() {
    m_frame.GetListView()->EndInPlaceEdit();
    m_frame.GetNotesView()->StoreNotes();
}

void FileLifecycle::ReportFailure(const QString& what, const std::exception& error) {
    m_frame.Prompts().Stop(&m_frame, what.arg(QString::fromLocal8Bit(error.what())));
}

bool FileLifecycle::SaveOpenFile() {
    CommitViews();
    if (m_doc.IsReadOnly()) {
        if (!m_doc.IsModified())
            return true;
        m_frame.Prompts().Stop(
            &m_frame, QStringLiteral("The file \"%1\" was opened read-only and cannot be saved "
                                     "under its own name.\n\nYour changes are still open. Use "
                                     "Save As to save them elsewhere.")
                          .arg(m_doc.Path()));
        return false;
    }
    if (m_doc.HasPath() && m_doc.ChangedOnDisk()) {
        // Nothing of this window's is unsaved: writing would only undo the other change.
        if (!m_doc.IsModified())
            return true;
        switch (m_frame.Prompts().AskChoice(
            &m_frame,
            QStringLiteral("The file \"%1\" was changed by another program since it was opened "
                           "here. Overwrite those changes with yours, save yours under another "
                           "name, or cancel?")
                .arg(m_doc.Path()),
            {QStringLiteral("Overwrite"), QStringLiteral("Save As..."),
             QStringLiteral("Cancel")})) {
            case 0:
                break;
            case 1:
                return OnSaveAs();
            default:
                return false;
        }
    }
    WarnIfReadableByOthers(m_doc.Path());
    try {
        // Sealing derives a key for a password or hint answer that changed since the file was
        // read or last saved.
        const WaitCursor wait;
        m_doc.Save();
        return true;
    } catch (const std::exception& error) {
        // A store error, or a key derivation that could not get its memory.
        ReportFailure(QStringLiteral("The file could not be saved: %1.\n\nYour changes are still "
                                     "open. Use Save As to save them elsewhere."),
                      error);
        return false;
    }
}

void FileLifecycle::WarnIfReadableByOthers(const QString& path) {
    if (path.isEmpty() || m_warnedReadable.contains(path) || !QFileInfo(path).isFile() ||
        !IsReadableByOthers(PasswordDocument::NativePath(path)))
        return;
    m_warnedReadable.insert(path);
    m_frame.Prompts().Warn(
        &m_frame, QStringLiteral("The file \"%1\" can be read by other users of this computer. "
                                 "It is saved with the permissions it has; to keep it to "
                                 "yourself, make it readable by its owner only.")
                      .arg(path));
}

void FileLifecycle::OfferReloadIfChanged() {
    if (m_checkingDisk || !m_doc.IsOpen() || !m_doc.HasPath() || m_doc.IsModified() ||
        !m_doc.ChangedOnDisk())
        return;
    const QString path = m_doc.Path();
    const std::optional<FileIdentity> now = ReadFileIdentity(PasswordDocument::NativePath(path));
    // A file that is gone is left to the next save; a change the user declined is not asked
    // about again.
    if (!now || now == m_reloadDeclined)
        return;
    m_checkingDisk = true;
    const bool reload = m_frame.Prompts().AskYesNo(
        &m_frame, QStringLiteral("The file \"%1\" was changed by another program. Nothing is "
                                 "unsaved here. Reload it?")
                      .arg(path));
    if (reload) {
        m_reloadDeclined.reset();
        LoadFile(path, true);
    } else {
        m_reloadDeclined = now;
    }
    m_checkingDisk = false;
}

bool FileLifecycle::SaveBeforeReplacing() {
    if (!m_doc.IsOpen() || SaveOpenFile())
        return true;
    return m_frame.Prompts().AskYesNo(
        &m_frame, QStringLiteral("The open file could not be saved. Go on anyway and lose the "
                                 "changes made since it was last saved?"));
}

bool FileLifecycle::CloseOpenFile() {
    if (!m_doc.HasPath())
        return true;
    if (!SaveOpenFile() &&
        !m_frame.Prompts().AskYesNo(&m_frame, QStringLiteral("The open file could not be saved. "
                                                             "Close it anyway and lose the changes "
                                                             "made since it was last saved?")))
        return false;
    DiscardOpenFile();
    return true;
}

void FileLifecycle::DiscardOpenFile() {
    m_frame.GetTreeView()->LeaveRecords();
    m_doc.Close();
}

bool FileLifecycle::LoadFile(const QString& path, bool askPassword) {
    return LoadFile(path, askPassword, SecretString(m_doc.Settings().masterPassword));
}

bool FileLifecycle::LoadFile(const QString& path, bool askPassword, SecretString knownPassword) {
    m_frame.GetTreeView()->LeaveRecords();
    const PasswordPrompt prompt =
        askPassword ? MakeEnterPasswordPrompt(&m_frame, m_frame.Prompts()) : PasswordPrompt{};
    SealedPasswordPrompt sealedPrompt = MakeSealedPasswordPrompt(&m_frame, m_frame.Prompts());
    if (!askPassword)
        sealedPrompt = KnownPasswordFirst(std::move(knownPassword), std::move(sealedPrompt));
    ReadResult result;
    try {
        // A sealed file's key takes a moment to derive after each password.
        const WaitCursor wait;
        result = m_doc.Open(path, prompt, sealedPrompt);
    } catch (const StoreError& error) {
        // Held by another writer, or in a folder where no lock can be made: the records can
        // still be looked at, without the lock and never written back under this name.
        const bool locked = error.code() == StoreError::Code::Locked;
        if (locked || error.code() == StoreError::Code::WriteFailed) {
            const QString why = locked
                                    ? QStringLiteral(
                                          "The file \"%1\" is in use by another Quillock window or "
                                          "by quillock-cli, which may change it.")
                                          .arg(path)
                                    : QStringLiteral(
                                          "The file \"%1\" cannot be protected against other "
                                          "writers: %2.")
                                          .arg(path, QString::fromLocal8Bit(error.what()));
            if (!m_frame.Prompts().AskYesNo(
                    &m_frame, why + QStringLiteral("\n\nOpen it read-only? Changes can then "
                                                   "only be saved under another name.")))
                return false;
            return LoadReadOnly(path, prompt, sealedPrompt);
        }
        // A file that cannot be read is never taken for an empty one: nothing is open afterwards,
        // so no later save can write over it.
        ReportOpenFailure(error);
        return false;
    } catch (const std::exception& error) {
        // A sealed file's key derivation that could not get its memory.
        ReportFailure(QStringLiteral("The file could not be opened: %1."), error);
        return false;
    }
    return ShowLoaded(result);
}

bool FileLifecycle::LoadReadOnly(const QString& path, const PasswordPrompt& prompt,
                                 const SealedPasswordPrompt& sealedPrompt) {
    ReadResult result;
    try {
        const WaitCursor wait;
        result = m_doc.Open(path, prompt, sealedPrompt, PasswordDocument::Access::ReadOnly);
    } catch (const StoreError& error) {
        ReportOpenFailure(error);
        return false;
    } catch (const std::exception& error) {
        ReportFailure(QStringLiteral("The file could not be opened: %1."), error);
        return false;
    }
    return ShowLoaded(result);
}

void FileLifecycle::ReportOpenFailure(const StoreError& error) {
    QString what = QStringLiteral("The file could not be opened: %1.");
    if (error.code() == StoreError::Code::NewerVersion) {
        what += QStringLiteral(
                    "\n\nThis Quillock reads sealed files of version %1 and older; "
                    "open the file with the newer Quillock that sealed it.")
                    .arg(SealedFile::kVersion);
    }
    ReportFailure(what, error);
}

bool FileLifecycle::ShowLoaded(const ReadResult& result) {
    if (result.status == ReadStatus::Cancelled)
        return false;
    // A sealed file opened by its hint answer: its password is known only now.
    if (result.openedWithHintAnswer) {
        m_frame.Prompts().Inform(
            &m_frame, CEnterPasswordDlg::RecoveredPasswordText(m_doc.Settings().masterPassword));
    }
    CPasswordTreeView* treeView = m_frame.GetTreeView();
    if (TreeNode* root = m_doc.Tree().FirstRoot()) {
        treeView->ExpandAllNodes();
        treeView->SelectNode(root);
    }
    if (result.misplacedRecords > 0) {
        m_frame.Prompts().Inform(
            &m_frame, QStringLiteral("This file is damaged: %1 record(s) had no parent in it and "
                                     "have been placed at the top of the tree. Check them and "
                                     "move them where they belong.")
                          .arg(result.misplacedRecords));
    }
    if (result.tooDeepRecords > 0) {
        m_frame.Prompts().Inform(
            &m_frame, QStringLiteral("This file is damaged: %1 record(s) were nested more than %2 "
                                     "levels deep and have been placed at the top of the tree. "
                                     "Check them and move them where they belong.")
                          .arg(result.tooDeepRecords)
                          .arg(kMaxTreeDepth));
    }
    return true;
}

void FileLifecycle::ReopenFile(const QString& path) {
    if (LoadFile(path, true)) {
        m_frame.AddToRecentFileList(path);
        m_frame.Seals().NoticeIfLegacy();
    }
}

void FileLifecycle::OpenFromCommandLine(const QString& path) {
    if (!path.isEmpty())
        ReopenFile(path);
}

void FileLifecycle::DeleteOpenFile() {
    try {
        m_doc.DeleteFile();
    } catch (const std::system_error& error) {
        // The records stay open, as they were.
        ReportFailure(QStringLiteral("The file \"%1\" could not be deleted: %2.").arg(m_doc.Path()),
                      error);
    }
}

void FileLifecycle::OnNew(bool asTemplate) {
    if (!SaveBeforeReplacing())
        return;
    const auto choice =
        RunNewFileDialog(&m_frame, m_frame.Prompts(), asTemplate, m_frame.Seals().SealNewFiles());
    if (!choice)
        return;
    CommitViews();
    try {
        const WaitCursor wait;
        m_doc.Create(
            choice->path, choice->password, choice->question, choice->answer,
            asTemplate ? "Add Template Categories and Items..." : "Add Categories and Passwords...",
            choice->sealed);
    } catch (const StoreError& error) {
        ReportFailure(QStringLiteral("The new file could not be created: %1."), error);
        return;
    }
    m_frame.GetTreeView()->SelectNode(m_doc.Tree().FirstRoot());
    m_frame.AddToRecentFileList(choice->path);
}

void FileLifecycle::OnOpen() {
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Open"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (!path.isEmpty())
        ReopenFile(path);
}

bool FileLifecycle::OnSaveAs() {
    const QString path = m_frame.Prompts().SaveFileName(&m_frame, QStringLiteral("Save As"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (path.isEmpty())
        return false;
    CommitViews();
    WarnIfReadableByOthers(path);
    try {
        const WaitCursor wait;
        m_doc.SaveAs(path);
    } catch (const std::exception& error) {
        // The open file is still the one it was; the new name holds nothing of it.
        ReportFailure(QStringLiteral("The file could not be saved: %1.\n\nYour changes are still "
                                     "open. Use Save As to save them elsewhere."),
                      error);
        return false;
    }
    m_frame.AddToRecentFileList(path);
    return true;
}

void FileLifecycle::OnDeleteFile() {
    CPasswordTreeView* treeView = m_frame.GetTreeView();
    if (TreeNode* root = m_doc.Tree().FirstRoot())
        treeView->SelectNode(root);
    TreeNode* selected = treeView->SelectedNode();
    if (selected == nullptr || selected->kind() != NodeKind::Root)
        return;
    if (m_frame.Prompts().AskYesNo(&m_frame, QStringLiteral("Are you sure want to Delete the "
                                                            "currently open file and all its "
                                                            "contents?")))
        DeleteOpenFile();
}

void FileLifecycle::OnClose() {
    if (m_doc.IsOpen())
        CloseOpenFile();
}

void FileLifecycle::OnRecentFile(int index) {
    const QStringList recent = m_frame.RecentFiles();
    if (index < 0 || index >= recent.size())
        return;
    const QString path = recent[index];
    if (!SaveBeforeReplacing())
        return;
    if (!FileCanBeOpened(path)) {
        m_frame.Prompts().Stop(&m_frame, QStringLiteral("The file \"%1\" cannot be opened. It has "
                                                        "been removed from the recent files.")
                                             .arg(path));
        m_frame.RemoveFromRecentFileList(path);
        return;
    }
    ReopenFile(path);
}

void FileLifecycle::OnLoadFromTemplate() {
    const QString remembered = m_doc.IsOpen() ? m_doc.Path() : QString();
    if (!SaveBeforeReplacing())
        return;
    const auto choice = RunLoadFromTemplateDialog(&m_frame, m_frame.Prompts());
    if (!choice)
        return;
    SecretString rememberedPassword(m_doc.Settings().masterPassword);
    if (LoadFile(choice->templatePath, true)) {
        // The new file exists on disk from the next save on, with the template's password; it
        // is sealed as a sealed template is, or as every new file is when the user asked so.
        m_doc.Rename(choice->newFilePath);
        if (m_frame.Seals().SealNewFiles())
            m_doc.SetSealed(true);
        m_frame.AddToRecentFileList(choice->newFilePath);
    } else if (!remembered.isEmpty()) {
        // The template stayed shut: bring back the file that was open, as it was just saved,
        // rather than leave a new name that a later save would fill with an empty tree.
        LoadFile(remembered, false, std::move(rememberedPassword));
    }
}

void FileLifecycle::OnEditTemplate() {
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Edit Template"),
                                                        kTemplateFilter, QStringLiteral("qlt"));
    if (!path.isEmpty())
        ReopenFile(path);
}

void FileLifecycle::OnSaveAsTemplate() {
    SaveOpenFile();
    const QString path = m_frame.Prompts().SaveFileName(
        &m_frame, QStringLiteral("Save As Template"), kTemplateFilter, QStringLiteral("qlt"));
    if (path.isEmpty())
        return;
    CommitViews();
    try {
        const WaitCursor wait;
        m_doc.WriteCopy(path);
    } catch (const StoreError& error) {
        ReportFailure(QStringLiteral("The template could not be saved: %1."), error);
        return;
    }
    m_frame.AddToRecentFileList(path);
}

void FileLifecycle::OnRefresh() {
    if (!m_doc.IsOpen())
        return;
    const QString path = m_doc.Path();
    // Read back with the password it is saved with; closing wipes it from the document.
    SecretString password(m_doc.Settings().masterPassword);
    if (CloseOpenFile())
        LoadFile(path, false, std::move(password));
}

void FileLifecycle::OnChangePassword() {
    if (!m_doc.IsOpen())
        return;
    FileSettings settings = m_doc.Settings();
    if (RunChangePassword(&m_frame, m_frame.Prompts(), settings))
        m_doc.EditSettings([&](FileSettings& s) { s = settings; });
}

void FileLifecycle::OnChangeHint() {
    if (!m_doc.IsOpen())
        return;
    FileSettings settings = m_doc.Settings();
    if (RunChangeHint(&m_frame, m_frame.Prompts(), settings))
        m_doc.EditSettings([&](FileSettings& s) { s = settings; });
}

bool FileLifecycle::SaveBeforeExit() {
    if (TreeNode* root = m_doc.Tree().FirstRoot()) {
        // Selecting the root commits the edits of whatever was selected.
        CommitViews();
        m_frame.GetTreeView()->SelectNode(root);
        return CloseOpenFile();
    }
    return true;
}

}  // namespace quillock
