// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FileLifecycle.h"

#include <QFileInfo>

#include <utility>

#include <system_error>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CEnterPasswordDlg.h"
#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/AppPaths.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "frame/DerivationProgress.h"
#include "frame/RecentFileMenu.h"
#include "store/AtomicFile.h"
#include "store/PasswordFileReader.h"
#include "store/PasswordStrength.h"
#include "store/Secrets.h"
#include "store/StoreError.h"
#include "widgets/WaitCursor.h"

namespace quillock {

using namespace cmd;

namespace {

// The filter for Open and Save As. Templates use kTemplateFilter and the "qlt" suffix.
const QString kPasswordFilter = QStringLiteral("Password Files (*.qlk)");
const QString kTemplateFilter = QStringLiteral("Password Template Files (*.qlt)");

// The message shown by HintAnswerGuardsSealedFile when it refuses an answer.
QString WeakHintAnswerText() {
    return QStringLiteral(
        "The hint answer is too weak to guard a sealed file. The answer to the hint question "
        "opens the file just as the master password does, so it must be rated at least "
        "\"fair\" by the same meter as passwords. Choose a longer answer, or leave it empty.");
}

// Unlocks a sealed file with a password known already, then, should that fail (the file was
// changed meanwhile), asks as `ask` does, from its first attempt.
SealedPasswordPrompt KnownPasswordFirst(SecretString known, SealedPasswordPrompt ask) {
    // The password is shared so that every copy of the returned prompt uses the same secret.
    auto password = std::make_shared<SecretString>(std::move(known));
    return [password, ask](const SealedPromptState& state) -> std::optional<SealedEntry> {
        // The first attempt uses the known password, with no dialog shown.
        if (state.failedAttempts == 0)
            return SealedEntry{SecretString(password->str()), false};
        SealedPromptState asked = state;
        // For example, after the known password fails, failedAttempts is 1 and `ask` sees 0, so
        // the user's dialog behaves as a first attempt.
        --asked.failedAttempts;
        return ask(asked);
    };
}

}  // namespace

void FileLifecycle::Register(CommandRouter& router) {
    // A sealed file's key derivation shows progress and can be cancelled.
    DerivationProgress::Install(m_c.panes.Window());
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
    // A recent-file item passes its index to OnRecentFile, which checks the range.
    m_c.recentFiles.SetHandler(router, [this](int index) { OnRecentFile(index); });
}

// Commits edits still open in the views, so the document holds them before it is saved, copied or
// replaced.
void FileLifecycle::CommitViews() {
    m_c.panes.EndEditing();
}

// Panes are refreshed so that the recent-files list shown reflects the addition.
void FileLifecycle::AddRecentFile(const QString& path) {
    m_c.recentFiles.Add(path);
    m_c.panes.Refresh();
}

// `what` must contain %1, which receives the error's text in the local 8-bit encoding.
void FileLifecycle::ReportFailure(const QString& what, const std::exception& error) {
    m_c.prompts.Stop(m_c.panes.Window(), what.arg(QString::fromLocal8Bit(error.what())));
}

bool FileLifecycle::SaveUnattended() {
    // The previous flag is restored rather than cleared, so a nested unattended save stays
    // unattended.
    const bool was = std::exchange(m_unattended, true);
    const bool saved = SaveOpenFile();
    m_unattended = was;
    return saved;
}

void FileLifecycle::ShowDeferredNotices() {
    // Both lists are emptied before anything is shown, so notices raised while these boxes are
    // open wait for the next call. Warnings come before stops.
    const QStringList notices = std::exchange(m_deferred, {});
    const QStringList stops = std::exchange(m_deferredStops, {});
    for (const QString& notice : notices)
        m_c.prompts.Warn(m_c.panes.Window(), notice);
    for (const QString& stop : stops)
        m_c.prompts.Stop(m_c.panes.Window(), stop);
}

void FileLifecycle::Notify(const QString& text) {
    // In unattended mode the text waits for ShowDeferredNotices instead of opening a box.
    if (m_unattended)
        m_deferred << text;
    else
        m_c.prompts.Warn(m_c.panes.Window(), text);
}

bool FileLifecycle::SaveOpenFile() {
    // Views are committed first so that the IsModified checks below see edits still being typed.
    CommitViews();
    const QString stillOpen =
        QStringLiteral("\n\nYour changes are still open. Use Save As to save them elsewhere.");
    // A read-only file without edits counts as saved. With edits it can be saved only through Save
    // As.
    if (m_c.document.IsReadOnly()) {
        if (!m_c.document.IsModified())
            return true;
        const QString text = QStringLiteral(
                                 "The file \"%1\" was opened read-only and cannot be "
                                 "saved under its own name.")
                                 .arg(m_c.document.Path()) +
                             stillOpen;
        if (m_unattended)
            m_deferredStops << text;
        else
            m_c.prompts.Stop(m_c.panes.Window(), text);
        return false;
    }
    // The link check comes before the damage and disk-change checks, so a link is never written
    // through, even after those questions.
    if (m_c.document.HasPath() && m_c.document.PathBecameLink()) {
        const QString text =
            QStringLiteral(
                "The file \"%1\" was replaced by a symbolic link to \"%2\" since it "
                "was opened. Quillock does not save through a link it did not open: "
                "the link could send your records anywhere.")
                .arg(m_c.document.Path(), QFileInfo(m_c.document.Path()).symLinkTarget());
        // An unattended save never asks a question. It records why it stopped and returns false.
        if (m_unattended) {
            m_deferred << text + stillOpen;
            return false;
        }
        if (m_c.prompts.AskChoice(
                m_c.panes.Window(), text + QStringLiteral("\n\nSave your changes under another name?"),
                {QStringLiteral("Save As..."), QStringLiteral("Cancel")}) == 0)
            return OnSaveAs();
        return false;
    }
    // A damaged file without edits is left alone and counts as saved.
    if (m_c.document.HasPath() && m_c.document.IsDamaged()) {
        // Nothing changed here: the damaged file stays as it is.
        if (!m_c.document.IsModified())
            return true;
        const QString text =
            QStringLiteral(
                "The file \"%1\" was damaged when it was opened, and only what could "
                "be read is open. Saving writes just that over the file, and what "
                "could not be read is lost.")
                .arg(m_c.document.Path());
        if (m_unattended) {
            m_deferred << text + stillOpen;
            return false;
        }
        switch (m_c.prompts.AskChoice(
            m_c.panes.Window(),
            text + QStringLiteral("\n\nSave over it, save under another name, or cancel?"),
            {QStringLiteral("Save Over It"), QStringLiteral("Save As..."),
             QStringLiteral("Cancel")})) {
            case 0:
                // After ConfirmRepair, control falls through to the disk-change check, and then to
                // the save.
                m_c.document.ConfirmRepair();
                break;
            case 1:
                return OnSaveAs();
            default:
                return false;
        }
    }
    // The other program's change is detected by the document. Without edits here, the file on disk
    // is kept.
    if (m_c.document.HasPath() && m_c.document.ChangedOnDisk()) {
        // Nothing of this window's is unsaved: writing would only undo the other change.
        if (!m_c.document.IsModified())
            return true;
        if (m_unattended) {
            m_deferred << QStringLiteral(
                              "The file \"%1\" was changed by another program since "
                              "it was opened here, so your changes were not saved "
                              "over it.")
                                  .arg(m_c.document.Path()) +
                              stillOpen;
            return false;
        }
        switch (m_c.prompts.AskChoice(
            m_c.panes.Window(),
            QStringLiteral("The file \"%1\" was changed by another program since it was opened "
                           "here. Overwrite those changes with yours, save yours under another "
                           "name, or cancel?")
                .arg(m_c.document.Path()),
            {QStringLiteral("Overwrite"), QStringLiteral("Save As..."),
             QStringLiteral("Cancel")})) {
            // Overwrite falls through to the save below.
            case 0:
                break;
            case 1:
                return OnSaveAs();
            default:
                return false;
        }
    }
    // The readability warning comes before the save, and in unattended mode it is deferred.
    WarnIfReadableByOthers(m_c.document.Path());
    try {
        // Sealing derives a key for a password or hint answer that changed since the file was
        // read or last saved.
        const WaitCursor wait;
        // A failed save leaves the document open and modified.
        m_c.document.Save();
        return true;
    } catch (const std::exception& error) {
        // A store error, or a key derivation that could not get its memory.
        const QString what = QStringLiteral(
            "The file could not be saved: %1.\n\nYour changes "
            "are still open. Use Save As to save them elsewhere.");
        // Unattended failures are queued as stops, and the error text is formatted now.
        if (m_unattended)
            m_deferredStops << what.arg(QString::fromLocal8Bit(error.what()));
        else
            ReportFailure(what, error);
        return false;
    }
}

void FileLifecycle::WarnIfReadableByOthers(const QString& path) {
    // The warning is given once per path for this object's lifetime. A path that is not yet a
    // file, such as a new name, is skipped.
    if (path.isEmpty() || m_warnedReadable.contains(path) || !QFileInfo(path).isFile() ||
        !IsReadableByOthers(PasswordDocument::NativePath(path)))
        return;
    // The path is recorded before Notify, so even a deferred warning is not queued twice.
    m_warnedReadable.insert(path);
    Notify(QStringLiteral("The file \"%1\" can be read by other users of this computer. "
                          "It is saved with the permissions it has; to keep it to "
                          "yourself, make it readable by its owner only.")
               .arg(path));
}

void FileLifecycle::OfferReloadIfChanged() {
    // m_checkingDisk prevents a second question while this one is open. A file with edits is left
    // for Save to deal with.
    if (m_checkingDisk || !m_c.document.IsOpen() || !m_c.document.HasPath() || m_c.document.IsModified() ||
        !m_c.document.ChangedOnDisk())
        return;
    const QString path = m_c.document.Path();
    const std::optional<FileIdentity> now = ReadFileIdentity(PasswordDocument::NativePath(path));
    // A file that is gone is left to the next save; a change the user declined is not asked
    // about again.
    if (!now || now == m_reloadDeclined)
        return;
    m_checkingDisk = true;
    const bool reload = m_c.prompts.AskYesNo(
        m_c.panes.Window(), QStringLiteral("The file \"%1\" was changed by another program. Nothing is "
                                 "unsaved here. Reload it?")
                      .arg(path));
    if (reload) {
        m_reloadDeclined.reset();
        // The empty password with changedOnDisk true makes Reload ask for the password, since the
        // file on disk may have a new one.
        Reload(path, SecretString(), true, m_c.document.IsSealed());
    } else {
        // The next check stays silent until the file's identity changes again.
        m_reloadDeclined = now;
    }
    m_checkingDisk = false;
}

bool FileLifecycle::SaveBeforeReplacing() {
    // A closed document, or one saved successfully, may be replaced. Otherwise the user decides
    // whether to lose the changes.
    if (!m_c.document.IsOpen() || SaveOpenFile())
        return true;
    return m_c.prompts.AskYesNo(
        m_c.panes.Window(), QStringLiteral("The open file could not be saved. Go on anyway and lose the "
                                 "changes made since it was last saved?"));
}

bool FileLifecycle::CloseOpenFile() {
    // Without a path, nothing is saved or discarded, and the call reports success.
    if (!m_c.document.HasPath())
        return true;
    if (!SaveOpenFile() &&
        !m_c.prompts.AskYesNo(m_c.panes.Window(), QStringLiteral("The open file could not be saved. "
                                                             "Close it anyway and lose the changes "
                                                             "made since it was last saved?")))
        return false;
    // Reached after a successful save or the user's consent to lose the changes.
    DiscardOpenFile();
    return true;
}

void FileLifecycle::DiscardOpenFile() {
    // The views leave the records before the document closes, so they do not show records that are
    // gone.
    m_c.panes.LeaveRecords();
    m_c.document.Close();
}

bool FileLifecycle::LoadFile(const QString& path, bool askPassword) {
    // The known password is the one the open document holds now, used when askPassword is false.
    return LoadFile(path, askPassword, SecretString(m_c.document.Settings().masterPassword));
}

bool FileLifecycle::LoadFile(const QString& path, bool askPassword, SecretString knownPassword) {
    m_c.panes.LeaveRecords();
    // Without askPassword, there is no prompt for legacy files, and sealed files try the known
    // password first.
    const PasswordPrompt prompt =
        askPassword ? MakeEnterPasswordPrompt(m_c.panes.Window(), m_c.prompts) : PasswordPrompt{};
    SealedPasswordPrompt sealedPrompt = MakeSealedPasswordPrompt(m_c.panes.Window(), m_c.prompts);
    if (!askPassword)
        sealedPrompt = KnownPasswordFirst(std::move(knownPassword), std::move(sealedPrompt));
    ReadResult result;
    try {
        // A sealed file's key takes a moment to derive after each password.
        const WaitCursor wait;
        // Open returns a ReadResult, which ShowLoaded inspects. Errors arrive as exceptions.
        result = m_c.document.Open(path, prompt, sealedPrompt);
    } catch (const StoreError& error) {
        // Held by another writer, or in a folder where no lock can be made: the records can
        // still be looked at, without the lock and never written back under this name.
        const bool locked = error.code() == StoreError::Code::Locked;
        // Only a lock held elsewhere or a lock that cannot be made leads to the read-only offer.
        // Other store errors are reported and leave nothing open.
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
            if (!m_c.prompts.AskYesNo(
                    m_c.panes.Window(), why + QStringLiteral("\n\nOpen it read-only? Changes can then "
                                                   "only be saved under another name.")))
                return false;
            // The same prompts are reused, so a known password is tried again in read-only mode.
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

// This variant does not offer read-only again. Every error here is only reported.
bool FileLifecycle::LoadReadOnly(const QString& path, const PasswordPrompt& prompt,
                                 const SealedPasswordPrompt& sealedPrompt) {
    ReadResult result;
    try {
        const WaitCursor wait;
        result = m_c.document.Open(path, prompt, sealedPrompt, PasswordDocument::Access::ReadOnly);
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
    // For a file sealed by a newer version, the message adds the highest version this build reads.
    if (error.code() == StoreError::Code::NewerVersion) {
        what += QStringLiteral(
                    "\n\nThis Quillock reads sealed files of version %1 and older; "
                    "open the file with the newer Quillock that sealed it.")
                    .arg(SealedFile::kVersion);
    }
    ReportFailure(what, error);
}

bool FileLifecycle::ShowLoaded(const ReadResult& result) {
    // A cancelled password prompt ends the load quietly and counts as not loaded.
    if (result.status == ReadStatus::Cancelled)
        return false;
    // Each damage finding becomes one "- " line, shown after a status message.
    if (!result.damage.empty()) {
        QString findings;
        for (const std::string& finding : result.damage)
            findings += QStringLiteral("\n- ") + QString::fromStdString(finding);
        m_c.panes.ShowStatus(QStringLiteral("The open file is damaged."));
        m_c.prompts.Warn(
            m_c.panes.Window(), QStringLiteral("The file \"%1\" is damaged:%2\n\nWhat could be read is "
                                     "open. It is not saved over without your say: Save asks "
                                     "first, and Save As keeps it under another name.")
                          .arg(m_c.document.Path(), findings));
    }
    // A sealed file opened by its hint answer: its password is known only now.
    if (result.openedWithHintAnswer) {
        m_c.prompts.Inform(
            m_c.panes.Window(), CEnterPasswordDlg::RecoveredPasswordText(m_c.document.Settings().masterPassword));
    }
    // An opened file shows its whole tree, with the root selected.
    if (TreeNode* root = m_c.document.Tree().FirstRoot()) {
        m_c.panes.ExpandAll();
        m_c.panes.SelectNode(root);
    }
    // Records that lost their parent were moved to the top by the reader, and are counted here.
    if (result.misplacedRecords > 0) {
        m_c.prompts.Inform(
            m_c.panes.Window(), QStringLiteral("This file is damaged: %1 record(s) had no parent in it and "
                                     "have been placed at the top of the tree. Check them and "
                                     "move them where they belong.")
                          .arg(result.misplacedRecords));
    }
    // Records nested deeper than kMaxTreeDepth were moved to the top as well; both numbers appear
    // in the text.
    if (result.tooDeepRecords > 0) {
        m_c.prompts.Inform(
            m_c.panes.Window(), QStringLiteral("This file is damaged: %1 record(s) were nested more than %2 "
                                     "levels deep and have been placed at the top of the tree. "
                                     "Check them and move them where they belong.")
                          .arg(result.tooDeepRecords)
                          .arg(kMaxTreeDepth));
    }
    return true;
}

void FileLifecycle::ReopenFile(const QString& path) {
    // Only a file that actually opened joins the recent list and gets the legacy notice check.
    if (LoadFile(path, true)) {
        AddRecentFile(path);
        m_c.noticeIfLegacy();
    }
}

void FileLifecycle::OpenFromCommandLine(const QString& path) {
    // An empty argument opens nothing.
    if (!path.isEmpty())
        ReopenFile(path);
}

void FileLifecycle::DeleteOpenFile() {
    try {
        // Only std::system_error is caught; the open records stay as they were.
        m_c.document.DeleteFile();
    } catch (const std::system_error& error) {
        // The records stay open, as they were.
        ReportFailure(QStringLiteral("The file \"%1\" could not be deleted: %2.").arg(m_c.document.Path()),
                      error);
    }
}

void FileLifecycle::OnNew(bool asTemplate) {
    // The open file is saved, or given up, before the dialog is shown.
    if (!SaveBeforeReplacing())
        return;
    const auto choice =
        RunNewFileDialog(m_c.panes.Window(), m_c.prompts, asTemplate, m_c.sealNewFiles());
    if (!choice)
        return;
    // The hint-answer strength check runs only when new files are sealed, since only then does the
    // answer open the file.
    if (m_c.sealNewFiles() && !HintAnswerGuardsSealedFile(choice->answer))
        return;
    // Edits still open in the views are committed before Create replaces the document.
    CommitViews();
    try {
        const WaitCursor wait;
        m_c.document.Create(
            choice->path, choice->password, choice->question, choice->answer,
            asTemplate ? "Add Template Categories and Items..." : "Add Categories and Passwords...",
            choice->sealed);
    } catch (const StoreError& error) {
        ReportFailure(QStringLiteral("The new file could not be created: %1."), error);
        return;
    }
    // The new file's root is selected, and its path joins the recent list.
    m_c.panes.SelectNode(m_c.document.Tree().FirstRoot());
    AddRecentFile(choice->path);
}

void FileLifecycle::OnOpen() {
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Open"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (!path.isEmpty())
        ReopenFile(path);
}

bool FileLifecycle::OnSaveAs() {
    // The result feeds SaveOpenFile, which passes it on when the user picks "Save As...".
    const QString path = m_c.prompts.SaveFileName(m_c.panes.Window(), QStringLiteral("Save As"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (path.isEmpty())
        return false;
    CommitViews();
    // The target is checked before writing, so an existing file's permissions are warned about
    // once.
    WarnIfReadableByOthers(path);
    try {
        const WaitCursor wait;
        // On success the document carries the new name, which then joins the recent list.
        m_c.document.SaveAs(path);
    } catch (const std::exception& error) {
        // The open file is still the one it was; the new name holds nothing of it.
        ReportFailure(QStringLiteral("The file could not be saved: %1.\n\nYour changes are still "
                                     "open. Use Save As to save them elsewhere."),
                      error);
        return false;
    }
    AddRecentFile(path);
    return true;
}

void FileLifecycle::OnDeleteFile() {
    // Selecting the root first makes the kind check below fail only when the tree has no root.
    if (TreeNode* root = m_c.document.Tree().FirstRoot())
        m_c.panes.SelectNode(root);
    TreeNode* selected = m_c.panes.SelectedNode();
    if (selected == nullptr || selected->kind() != NodeKind::Root)
        return;
    if (m_c.prompts.AskYesNo(m_c.panes.Window(), QStringLiteral("Are you sure want to Delete the "
                                                            "currently open file and all its "
                                                            "contents?")))
        DeleteOpenFile();
}

void FileLifecycle::OnClose() {
    // Without an open file, Close does nothing.
    if (m_c.document.IsOpen())
        CloseOpenFile();
}

void FileLifecycle::OnRecentFile(int index) {
    const QStringList recent = m_c.recentFiles.Files();
    // An index outside the current list is ignored.
    if (index < 0 || index >= recent.size())
        return;
    const QString path = recent[index];
    // The open file is saved before the chosen one is checked, so a failed check still leaves the
    // old file saved.
    if (!SaveBeforeReplacing())
        return;
    // A file that cannot be opened is removed from the list after the message.
    if (!FileCanBeOpened(path)) {
        m_c.prompts.Stop(m_c.panes.Window(), QStringLiteral("The file \"%1\" cannot be opened. It has "
                                                        "been removed from the recent files.")
                                             .arg(path));
        m_c.recentFiles.Remove(path);
        m_c.panes.Refresh();
        return;
    }
    ReopenFile(path);
}

void FileLifecycle::OnLoadFromTemplate() {
    // The path is taken before the open file is saved or replaced, so it can be brought back.
    const QString remembered = m_c.document.IsOpen() ? m_c.document.Path() : QString();
    if (!SaveBeforeReplacing())
        return;
    const auto choice = RunLoadFromTemplateDialog(m_c.panes.Window(), m_c.prompts);
    if (!choice)
        return;
    // The password is copied before LoadFile replaces the document's settings with the template's.
    SecretString rememberedPassword(m_c.document.Settings().masterPassword);
    // The template is opened with a password prompt. Rename then gives it the new file's name
    // without writing anything.
    if (LoadFile(choice->templatePath, true)) {
        // The new file exists on disk from the next save on, with the template's password; it
        // is sealed as a sealed template is, or as every new file is when the user asked so.
        m_c.document.Rename(choice->newFilePath);
        if (m_c.sealNewFiles())
            m_c.document.SetSealed(true);
        AddRecentFile(choice->newFilePath);
    } else if (!remembered.isEmpty()) {
        // The template stayed shut: bring back the file that was open, as it was just saved,
        // rather than leave a new name that a later save would fill with an empty tree.
        LoadFile(remembered, false, std::move(rememberedPassword));
    }
}

void FileLifecycle::OnEditTemplate() {
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_c.prompts.OpenFileName(m_c.panes.Window(), QStringLiteral("Edit Template"),
                                                        kTemplateFilter, QStringLiteral("qlt"));
    if (!path.isEmpty())
        ReopenFile(path);
}

void FileLifecycle::OnSaveAsTemplate() {
    // The open file is saved first, whatever the outcome.
    SaveOpenFile();
    const QString path = m_c.prompts.SaveFileName(
        m_c.panes.Window(), QStringLiteral("Save As Template"), kTemplateFilter, QStringLiteral("qlt"));
    if (path.isEmpty())
        return;
    CommitViews();
    try {
        const WaitCursor wait;
        // WriteCopy writes the template elsewhere, and the open document keeps its own name.
        m_c.document.WriteCopy(path);
    } catch (const StoreError& error) {
        ReportFailure(QStringLiteral("The template could not be saved: %1."), error);
        return;
    }
    AddRecentFile(path);
}

void FileLifecycle::OnRefresh() {
    if (!m_c.document.IsOpen())
        return;
    // The path is read before DiscardOpenFile clears it.
    const QString path = m_c.document.Path();
    // Read back with the password it is saved with; closing wipes it from the document.
    SecretString password(m_c.document.Settings().masterPassword);
    const bool wasSealed = m_c.document.IsSealed();
    // A file with no path skips the save and goes straight to reloading.
    if (m_c.document.HasPath() && !SaveOpenFile() &&
        !m_c.prompts.AskYesNo(m_c.panes.Window(), QStringLiteral("The open file could not be saved. "
                                                             "Close it anyway and lose the changes "
                                                             "made since it was last saved?")))
        return;
    // Not the file this window last read or wrote: someone else put it there, and it is read
    // as an open reads it, behind the password it has now.
    const bool changed = m_c.document.ChangedOnDisk();
    // The records are dropped only after the password, sealed state and disk-change flag were
    // captured.
    DiscardOpenFile();
    Reload(path, std::move(password), changed, wasSealed);
}

void FileLifecycle::Reload(const QString& path, SecretString password, bool changedOnDisk,
                           bool wasSealed) {
    // An unchanged file is read back with the saved password and needs no further questions.
    if (!LoadFile(path, changedOnDisk, std::move(password)) || !changedOnDisk)
        return;
    // The file was sealed when this window had it, but the one on disk now is legacy.
    if (wasSealed && !m_c.document.IsSealed()) {
        m_c.panes.ShowStatus(
            QStringLiteral("The file on disk is no longer sealed: it is in the legacy format."));
        // Left legacy only when the user says so: the next save would otherwise hand every
        // password in it to anyone who has a copy.
        const int choice = m_c.prompts.AskChoice(
            m_c.panes.Window(),
            QStringLiteral("The file \"%1\" was sealed, but the file now on disk in its place is "
                           "in the legacy format, which anyone who has a copy of it can read. "
                           "It was opened with the master password it has now.\n\nSeal it "
                           "again at its next save, or keep it in the legacy format?")
                .arg(path),
            {QStringLiteral("Keep Legacy"), QStringLiteral("Keep Sealed")});
        // Any answer other than "Keep Legacy" seals the file again at its next save.
        if (choice != 0)
            m_c.document.SetSealed(true);
    } else if (!wasSealed && m_c.document.IsSealed()) {
        m_c.panes.ShowStatus(QStringLiteral("The file on disk is sealed now."));
        m_c.prompts.Inform(
            m_c.panes.Window(), QStringLiteral("The file \"%1\" on disk was sealed by another program "
                                     "since it was opened here; it stays sealed.")
                          .arg(path));
    } else if (!m_c.document.IsSealed()) {
        // Both versions are legacy, so the usual legacy notice applies.
        m_c.noticeIfLegacy();
    }
}

bool FileLifecycle::HintAnswerGuardsSealedFile(const std::string& answer) {
    // The file text is converted before it is rated, so the meter sees what the user typed.
    if (PasswordStrength::GuardsSealedFile(FromFileText(answer).toStdString()))
        return true;
    m_c.prompts.Stop(m_c.panes.Window(), WeakHintAnswerText());
    return false;
}

void FileLifecycle::OnChangePassword() {
    if (!m_c.document.IsOpen())
        return;
    // The dialog edits a copy, which reaches the document through EditSettings only when the
    // dialog succeeds.
    FileSettings settings = m_c.document.Settings();
    if (RunChangePassword(m_c.panes.Window(), m_c.prompts, settings))
        m_c.document.EditSettings([&](FileSettings& s) { s = settings; });
}

void FileLifecycle::OnChangeHint() {
    if (!m_c.document.IsOpen())
        return;
    FileSettings settings = m_c.document.Settings();
    if (!RunChangeHint(m_c.panes.Window(), m_c.prompts, settings))
        return;
    // The answer of a sealed file opens it as the password does.
    if (m_c.document.IsSealed() && !HintAnswerGuardsSealedFile(settings.hintAnswer)) {
        // The local copy's secrets are wiped on both paths, whether the change is refused or
        // applied.
        WipeSecrets(settings);
        return;
    }
    m_c.document.EditSettings([&](FileSettings& s) { s = settings; });
    WipeSecrets(settings);
}

bool FileLifecycle::SaveBeforeExit() {
    // With no root there is nothing open to save, and exit may go ahead.
    if (TreeNode* root = m_c.document.Tree().FirstRoot()) {
        // Selecting the root commits the edits of whatever was selected.
        CommitViews();
        m_c.panes.SelectNode(root);
        return CloseOpenFile();
    }
    return true;
}

}  // namespace quillock
