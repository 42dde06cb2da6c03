#include "frame/FileLifecycle.h"

#include <QFile>

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "app/AppPaths.h"
#include "app/PasswordPromptDialogs.h"
#include "app/Prompts.h"
#include "frame/CMainFrame.h"
#include "frame/CommandIds.h"
#include "frame/CommandRouter.h"
#include "store/PasswordFile.h"
#include "store/StoreError.h"
#include "store/TreeOperations.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

using namespace cmd;

namespace {

const QString kPasswordFilter = QStringLiteral("Password Files (*.qlk)");
const QString kTemplateFilter = QStringLiteral("Password Template Files (*.qlt)");

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ErrorText(const StoreError& error) {
    return QString::fromLocal8Bit(error.what());
}

PasswordNode RootRecord(const char* title) {
    PasswordNode root;
    root.title = title;
    root.icon = 0;
    root.kind = NodeKind::Root;
    return root;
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

bool FileLifecycle::SaveOpenFile() {
    CommitViews();
    m_frame.m_strFilePath = m_frame.m_strFilePath.trimmed();
    if (m_frame.m_strFilePath.isEmpty())
        return true;
    try {
        WritePasswordFile(NativePath(m_frame.m_strFilePath), m_frame.m_tree, m_frame.m_fileSettings,
                          m_frame.Cipher());
        return true;
    } catch (const StoreError& error) {
        m_frame.Prompts().Stop(&m_frame,
                               QStringLiteral("The file could not be saved: %1.\n\nYour changes "
                                              "are still open. Use Save As to save them elsewhere.")
                                   .arg(ErrorText(error)));
        return false;
    }
}

bool FileLifecycle::SaveBeforeReplacing() {
    if (!m_frame.m_bFileOpen || SaveOpenFile())
        return true;
    return m_frame.Prompts().AskYesNo(
        &m_frame, QStringLiteral("The open file could not be saved. Go on anyway and lose the "
                                 "changes made since it was last saved?"));
}

bool FileLifecycle::CloseOpenFile() {
    if (m_frame.m_strFilePath.isEmpty())
        return true;
    if (!SaveOpenFile() &&
        !m_frame.Prompts().AskYesNo(&m_frame, QStringLiteral("The open file could not be saved. "
                                                             "Close it anyway and lose the changes "
                                                             "made since it was last saved?")))
        return false;
    m_frame.m_strFilePath.clear();
    m_frame.m_bFileOpen = false;
    m_frame.GetTreeView()->DeleteAllNodes();
    m_frame.UpdateFileCaption();
    m_frame.UpdateCommandUI();
    return true;
}

bool FileLifecycle::LoadFile(bool askPassword) {
    CPasswordTreeView* treeView = m_frame.GetTreeView();
    treeView->DeleteAllNodes();
    const PasswordPrompt prompt =
        askPassword ? MakeEnterPasswordPrompt(&m_frame, m_frame.Prompts()) : PasswordPrompt{};
    ReadResult result;
    try {
        result = ReadPasswordFile(NativePath(m_frame.m_strFilePath), m_frame.m_tree,
                                  m_frame.m_fileSettings, prompt, m_frame.Cipher());
    } catch (const StoreError& error) {
        // A file that cannot be read is never taken for an empty one: nothing is open afterwards,
        // so no later save can write over it.
        m_frame.Prompts().Stop(
            &m_frame, QStringLiteral("The file could not be opened: %1.").arg(ErrorText(error)));
        result.status = ReadStatus::Cancelled;
    }
    if (result.status == ReadStatus::Cancelled) {
        m_frame.m_strFilePath.clear();
        m_frame.m_bFileOpen = false;
        m_frame.UpdateCommandUI();
        return false;
    }
    m_frame.m_bFileOpen = true;
    if (TreeNode* root = m_frame.m_tree.FirstRoot()) {
        treeView->ExpandAllNodes();
        treeView->SelectNode(root);
    }
    m_frame.UpdateCommandUI();
    if (result.misplacedRecords > 0) {
        m_frame.Prompts().Inform(
            &m_frame, QStringLiteral("This file is damaged: %1 record(s) had no parent in it and "
                                     "have been placed at the top of the tree. Check them and "
                                     "move them where they belong.")
                          .arg(result.misplacedRecords));
    }
    return true;
}

void FileLifecycle::ReopenFile(const QString& path) {
    m_frame.m_strFilePath = path;
    if (LoadFile(true))
        m_frame.AddToRecentFileList(path);
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OpenFromCommandLine(const QString& path) {
    if (path.isEmpty())
        return;
    ReopenFile(path);
}

void FileLifecycle::DeleteOpenFile() {
    const QString path = m_frame.m_strFilePath;
    if (!path.isEmpty() && ::unlink(NativePath(path).c_str()) != 0 && errno != ENOENT) {
        m_frame.Prompts().Stop(&m_frame,
                               QStringLiteral("The file \"%1\" could not be deleted: %2.")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    m_frame.m_bFileOpen = false;
    m_frame.m_strFilePath.clear();
    m_frame.GetTreeView()->DeleteAllNodes();
    m_frame.UpdateFileCaption();
    m_frame.UpdateCommandUI();
}

void FileLifecycle::OnNew(bool asTemplate) {
    const QString remembered = m_frame.m_bFileOpen ? m_frame.m_strFilePath : QString();
    if (!SaveBeforeReplacing())
        return;
    const auto choice = RunNewFileDialog(&m_frame, m_frame.Prompts(), asTemplate);
    if (choice) {
        FileSettings settings = m_frame.m_fileSettings;
        try {
            CreatePasswordFile(NativePath(choice->path), settings, choice->password,
                               choice->question, choice->answer, m_frame.Cipher());
        } catch (const StoreError& error) {
            m_frame.Prompts().Stop(
                &m_frame,
                QStringLiteral("The new file could not be created: %1.").arg(ErrorText(error)));
            return;
        }
        m_frame.m_fileSettings = settings;
        m_frame.m_strFilePath = choice->path;
        m_frame.GetTreeView()->DeleteAllNodes();
        TreeNode* root = InsertNode(m_frame.m_tree, nullptr,
                                    RootRecord(asTemplate ? "Add Template Categories and Items..."
                                                          : "Add Categories and Passwords..."));
        m_frame.m_bFileOpen = true;
        m_frame.GetTreeView()->SelectNode(root);
        m_frame.AddToRecentFileList(choice->path);
    } else {
        m_frame.m_strFilePath = remembered;
    }
    m_frame.UpdateFileCaption();
    m_frame.UpdateCommandUI();
}

void FileLifecycle::OnOpen() {
    const QString remembered = m_frame.m_bFileOpen ? m_frame.m_strFilePath : QString();
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Open"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (!path.isEmpty()) {
        m_frame.m_strFilePath = path;
        if (LoadFile(true))
            m_frame.AddToRecentFileList(path);
    } else if (!remembered.isEmpty()) {
        m_frame.m_strFilePath = remembered;
    }
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OnSaveAs() {
    const QString path = m_frame.Prompts().SaveFileName(&m_frame, QStringLiteral("Save As"),
                                                        kPasswordFilter, QStringLiteral("qlk"));
    if (path.isEmpty())
        return;
    const QString previous = m_frame.m_strFilePath;
    m_frame.m_strFilePath = path;
    if (SaveOpenFile()) {
        m_frame.AddToRecentFileList(path);
    } else {
        // The open file is still the one it was; the new name holds nothing of it.
        m_frame.m_strFilePath = previous;
    }
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OnDeleteFile() {
    CPasswordTreeView* treeView = m_frame.GetTreeView();
    if (TreeNode* root = m_frame.m_tree.FirstRoot())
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
    if (m_frame.m_bFileOpen)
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
    const QString remembered = m_frame.m_bFileOpen ? m_frame.m_strFilePath : QString();
    if (!SaveBeforeReplacing())
        return;
    const auto choice = RunLoadFromTemplateDialog(&m_frame, m_frame.Prompts());
    if (!choice) {
        if (!remembered.isEmpty())
            m_frame.m_strFilePath = remembered;
        m_frame.UpdateFileCaption();
        return;
    }
    m_frame.m_strFilePath = choice->templatePath;
    if (LoadFile(true)) {
        // The new file exists on disk from the next save on, with the template's password.
        m_frame.m_strFilePath = choice->newFilePath;
        m_frame.AddToRecentFileList(choice->newFilePath);
    } else if (!remembered.isEmpty()) {
        // The template stayed shut: bring back the file that was open, as it was just saved,
        // rather than leave a new name that a later save would fill with an empty tree.
        m_frame.m_strFilePath = remembered;
        LoadFile(false);
    }
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OnEditTemplate() {
    if (!SaveBeforeReplacing())
        return;
    const QString path = m_frame.Prompts().OpenFileName(&m_frame, QStringLiteral("Edit Template"),
                                                        kTemplateFilter, QStringLiteral("qlt"));
    if (path.isEmpty())
        return;
    m_frame.m_strFilePath = path;
    if (LoadFile(true))
        m_frame.AddToRecentFileList(path);
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OnSaveAsTemplate() {
    SaveOpenFile();
    const QString path = m_frame.Prompts().SaveFileName(
        &m_frame, QStringLiteral("Save As Template"), kTemplateFilter, QStringLiteral("qlt"));
    if (path.isEmpty())
        return;
    CommitViews();
    try {
        WritePasswordFile(NativePath(path), m_frame.m_tree, m_frame.m_fileSettings,
                          m_frame.Cipher());
    } catch (const StoreError& error) {
        m_frame.Prompts().Stop(
            &m_frame, QStringLiteral("The template could not be saved: %1.").arg(ErrorText(error)));
        return;
    }
    m_frame.AddToRecentFileList(path);
}

void FileLifecycle::OnRefresh() {
    if (!m_frame.m_bFileOpen)
        return;
    const QString path = m_frame.m_strFilePath;
    if (!CloseOpenFile())
        return;
    m_frame.m_strFilePath = path;
    LoadFile(false);
    m_frame.UpdateFileCaption();
}

void FileLifecycle::OnChangePassword() {
    if (m_frame.m_bFileOpen)
        RunChangePassword(&m_frame, m_frame.Prompts(), m_frame.m_fileSettings);
}

void FileLifecycle::OnChangeHint() {
    if (m_frame.m_bFileOpen)
        RunChangeHint(&m_frame, m_frame.Prompts(), m_frame.m_fileSettings);
}

bool FileLifecycle::SaveBeforeExit() {
    CPasswordTreeView* treeView = m_frame.GetTreeView();
    if (TreeNode* root = m_frame.m_tree.FirstRoot()) {
        // Selecting the root commits the edits of whatever was selected.
        CommitViews();
        treeView->SelectNode(root);
        return CloseOpenFile();
    }
    return true;
}

}  // namespace quillock
