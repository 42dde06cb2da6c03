// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileSession.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include "store/AtomicFile.h"
#include "store/Secrets.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"

namespace quillock {

namespace {

// The settings of no file: empty texts, version 0, the default colours.
FileSettings NoFileSettings() {
    FileSettings settings;
    settings.signature.clear();
    settings.version = 0;
    for (auto& name : settings.customFieldNames)
        name.clear();
    return settings;
}

PasswordNode RootRecord(const std::string& title) {
    PasswordNode root;
    root.title = title;
    root.icon = 0;
    root.kind = NodeKind::Root;
    return root;
}

}  // namespace

FileSession::FileSession(const FieldCipher& cipher)
    : m_cipher(cipher), m_settings(NoFileSettings()) {}

FileSession::~FileSession() {
    ClearJournal();
    WipeSecrets(m_settings);
}

bool FileSession::IsModified() const noexcept {
    return m_open && (m_changedOutsideJournal || m_savedPosition != m_position ||
                      !m_pending.empty());
}

void FileSession::AddListener(SessionListener* listener) {
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) ==
                        m_listeners.end())
        m_listeners.push_back(listener);
}

void FileSession::RemoveListener(SessionListener* listener) {
    std::erase(m_listeners, listener);
}

template <typename F>
void FileSession::Tracking(F&& change) {
    const bool wasModified = IsModified();
    const bool couldUndo = CanUndo();
    const bool couldRedo = CanRedo();
    const std::string undoName = UndoName();
    const std::string redoName = RedoName();
    try {
        change();
    } catch (...) {
        if (IsModified() != wasModified)
            Tell([&](SessionListener& l) { l.ModifiedChanged(IsModified()); });
        throw;
    }
    if (IsModified() != wasModified)
        Tell([&](SessionListener& l) { l.ModifiedChanged(IsModified()); });
    if (CanUndo() != couldUndo || CanRedo() != couldRedo || UndoName() != undoName ||
        RedoName() != redoName)
        Tell([](SessionListener& l) { l.JournalChanged(); });
}

ReadResult FileSession::Open(const std::string& path, const PasswordPrompt& prompt,
                             const SealedPasswordPrompt& sealedPrompt, Access access) {
    const bool wasOpen = m_open;
    // The keys of the open file serve a read of the same file again while it stays open (the
    // reload offered when the file changed on disk); another file's keys are no business of
    // this one.
    if (!(m_open && path == m_path))
        m_sealKeys.Clear();
    ReadResult result;
    Tracking([&] {
        // The journal names nodes of the tree about to be replaced.
        ClearJournal();
        m_changedOutsideJournal = false;
        try {
            // The read replaces the records in one go; the views hear one reset.
            m_open = false;
            m_identity.reset();
            // The lock of the file that was open goes first: opening it again must not wait on
            // this session's own lock.
            m_lock.reset();
            m_readOnly = access == Access::ReadOnly;
            m_damaged = false;
            m_pathWasLink = IsSymbolicLink(path);
            if (access == Access::Write)
                m_lock.emplace(path, m_lockWait);
            result = ReadPasswordFile(path, m_tree, m_settings, prompt, sealedPrompt, m_cipher,
                                      &m_sealKeys, *m_codePage);
        } catch (...) {
            // Whatever stopped the read (a damaged file, memory running out), the old path must
            // not stay behind an empty tree that a later save would write over the file.
            if (!m_tree.Empty())
                m_tree.Clear();
            SetClosed();
            if (wasOpen)
                Tell([](SessionListener& l) { l.Closed(); });
            throw;
        }
    });
    if (result.status == ReadStatus::Cancelled) {
        SetClosed();
        if (wasOpen)
            Tell([](SessionListener& l) { l.Closed(); });
        return result;
    }
    m_identity = result.identity;
    m_damaged = !result.damage.empty();
    m_open = true;
    // A sealed file stores the records' ids from its next save on; records it had none for
    // (an older seal's) get theirs now.
    if (result.format.sealed)
        GiveMissingIds();
    SetPath(path);
    SetFormat(result.format);
    Tell([](SessionListener& l) { l.Opened(); });
    return result;
}

void FileSession::Create(const std::string& path, const std::string& password,
                         const std::string& question, const std::string& answer,
                         const std::string& rootTitle, bool sealed, bool exclusive) {
    FileSettings settings = m_settings;
    std::optional<FileLock> lock = NewLockFor(path);
    const WriteOptions format{sealed, m_sealParams};
    // The new file's keys, kept from its creation on, replace those of the file that was open.
    SealKeyCache keys;
    WriteOptions keeping = format;
    keeping.keys = &keys;
    const RecordStamp rootStamp = m_stamper.Fresh();
    if (exclusive) {
        FileSettings made = FileSettings::NewFile(password, question, answer);
        try {
            RecordTree first;
            RecordTree::SetStamp(*first.Insert(nullptr, TVI_LAST, RootRecord(rootTitle)),
                                 rootStamp);
            WriteNewPasswordFile(path, first, made, keeping, m_cipher);
        } catch (...) {
            WipeSecrets(made);
            WipeSecrets(settings);
            throw;
        }
        WipeSecrets(settings);
        settings = std::move(made);
    } else {
        try {
            CreatePasswordFile(path, settings, password, question, answer, keeping, m_cipher);
        } catch (...) {
            WipeSecrets(settings);
            throw;
        }
    }
    m_sealKeys = std::move(keys);
    Tracking([&] {
        ClearJournal();
        m_changedOutsideJournal = false;
        if (lock)
            m_lock = std::move(lock);
        m_readOnly = false;
        m_damaged = false;
        m_pathWasLink = IsSymbolicLink(path);
        m_identity = ReadFileIdentity(path);
        m_tree.Clear();
        RecordTree::SetStamp(*m_tree.Insert(nullptr, TVI_LAST, RootRecord(rootTitle)), rootStamp);
        WipeSecrets(m_settings);
        m_settings = std::move(settings);
        m_open = true;
        MarkSaved();
    });
    SetPath(path);
    SetFormat(format);
    Tell([](SessionListener& l) { l.Opened(); });
}

void FileSession::MarkSaved() {
    m_savedPosition = m_position;
    m_changedOutsideJournal = false;
}

void FileSession::Save() {
    if (m_path.empty())
        return;
    if (m_readOnly || !m_lock)
        throw StoreError(StoreError::Code::Locked, m_path, "it was opened read-only");
    if (m_damaged) {
        throw StoreError(StoreError::Code::WriteFailed, m_path,
                         "it was damaged when it was read, and only what could be read is open");
    }
    if (PathBecameLink()) {
        throw StoreError(StoreError::Code::WriteFailed, m_path,
                         "it was replaced by a symbolic link since it was opened; nothing is "
                         "written through it");
    }
    Tracking([&] {
        m_identity =
            WritePasswordFile(m_path, m_tree, m_settings, WriteFormat(&m_sealKeys), m_cipher);
        MarkSaved();
    });
    Tell([](SessionListener& l) { l.Saved(); });
}

void FileSession::SaveAs(const std::string& path) {
    std::optional<FileLock> lock = NewLockFor(path);
    Tracking([&] {
        // The new file gets salts of its own: kept keys come with the salts of the file they
        // were derived for, and two files sharing a wrapping key would show that they share the
        // password (and fall to one guessing effort). Its keys are kept from here on.
        SealKeyCache keys;
        m_identity = WritePasswordFile(path, m_tree, m_settings, WriteFormat(&keys), m_cipher);
        m_sealKeys = std::move(keys);
        m_pathWasLink = IsSymbolicLink(path);
        if (lock)
            m_lock = std::move(lock);
        m_readOnly = false;
        // The new file holds what was read, as the user chose to keep it.
        m_damaged = false;
        MarkSaved();
    });
    SetPath(path);
    Tell([](SessionListener& l) { l.Saved(); });
}

void FileSession::WriteCopy(const std::string& path) const {
    // A copy of a sealed file is sealed too: a template holds the master password and the
    // records as much as the file does. It gets salts of its own, so it does not show that it
    // shares its password with the file.
    WritePasswordFile(path, m_tree, m_settings, WriteFormat(), m_cipher);
}

bool FileSession::ChangedOnDisk() const {
    struct stat info {};
    // Only a file can hold someone else's records; anything else there makes the save fail.
    if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::optional<FileIdentity> now = ReadFileIdentity(m_path);
    return now && now != m_identity;
}

bool FileSession::PathBecameLink() const {
    return !m_path.empty() && !m_pathWasLink && IsSymbolicLink(m_path);
}

std::optional<FileLock> FileSession::NewLockFor(const std::string& path) const {
    if (m_lock && FileLock::LockPathOf(path) == FileLock::LockPathOf(m_lock->path()))
        return std::nullopt;
    return std::optional<FileLock>(std::in_place, path, m_lockWait);
}

void FileSession::SetSealed(bool sealed) {
    if (!m_open || sealed == m_format.sealed)
        return;
    const CodePage& from = TextEncoding();
    const CodePage& to = sealed ? CodePage::Utf8() : *m_codePage;
    if (const std::optional<std::string> unfit = UnfitFile(m_tree, m_settings, from, to))
        throw StoreError(StoreError::Code::InvalidEdit, m_path, *unfit);
    Recode(from, to);
    if (sealed)
        GiveMissingIds();
    WriteOptions format = m_format;
    format.sealed = sealed;
    if (sealed) {
        // Sealing again keeps parameters stronger than the session's, and raises weaker ones.
        const SealParams old = m_format.sealed ? m_format.params : m_sealParams;
        format.params = {std::max(old.opsLimit, m_sealParams.opsLimit),
                         std::max(old.memLimit, m_sealParams.memLimit)};
    }
    Tracking([&] { m_changedOutsideJournal = true; });
    SetFormat(format);
}

void FileSession::Recode(const CodePage& from, const CodePage& to) {
    // The journal's texts go along, so that Undo puts back texts of the new encoding; when one
    // of them cannot, the edits holding them cannot be undone into this file any more.
    bool journalFits = true;
    const auto checkRecord = [&](PasswordNode& r) {
        journalFits = journalFits && !UnfitRecord(r, from, to);
    };
    const auto checkSettings = [&](FileSettings& s) {
        journalFits = journalFits && !UnfitSettings(s, from, to);
    };
    for (Edit& edit : m_journal)
        edit.VisitKept(checkRecord, checkSettings);
    for (Edit& edit : m_pending)
        edit.VisitKept(checkRecord, checkSettings);
    Tracking([&] {
        if (journalFits) {
            const auto record = [&](PasswordNode& r) { RecodeRecord(r, from, to); };
            const auto settings = [&](FileSettings& s) { RecodeSettings(s, from, to); };
            for (Edit& edit : m_journal)
                edit.VisitKept(record, settings);
            for (Edit& edit : m_pending)
                edit.VisitKept(record, settings);
        } else {
            m_journal.clear();
            m_pending.clear();
            m_position = 0;
            m_savedPosition.reset();
        }
    });
    std::vector<TreeNode*> nodes;
    m_tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { nodes.push_back(const_cast<TreeNode*>(&node)); });
    for (TreeNode* node : nodes) {
        PasswordNode record = node->record();
        if (RecodeRecord(record, from, to))
            m_tree.SetRecord(node, std::move(record));
        else
            WipeRecord(record);
    }
    if (RecodeSettings(m_settings, from, to))
        Tell([](SessionListener& l) { l.SettingsChanged(); });
}

void FileSession::GiveMissingIds() {
    m_tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (!node.stamp().HasId()) {
            RecordStamp stamp = node.stamp();
            stamp.id = m_stamper.NewId();
            RecordTree::SetStamp(const_cast<TreeNode&>(node), stamp);
        }
    });
}

WriteOptions FileSession::WriteFormat(SealKeyCache* keys) const {
    WriteOptions format = m_format;
    format.keys = keys;
    if (format.sealed) {
        format.params.opsLimit = std::max(format.params.opsLimit, m_sealParams.opsLimit);
        format.params.memLimit = std::max(format.params.memLimit, m_sealParams.memLimit);
    }
    return format;
}

void FileSession::SetFormat(const WriteOptions& format) {
    const bool changed = format.sealed != m_format.sealed;
    m_format = format;
    m_format.keys = nullptr;
    // A legacy file, or none, has no use for derived keys.
    if (!m_format.sealed)
        m_sealKeys.Clear();
    if (changed)
        Tell([](SessionListener& l) { l.FormatChanged(); });
}

void FileSession::Close() {
    const bool wasOpen = m_open;
    Tracking([&] {
        ClearJournal();
        m_tree.Clear();
        SetClosed();
    });
    if (wasOpen)
        Tell([](SessionListener& l) { l.Closed(); });
}

void FileSession::SetClosed() {
    m_open = false;
    m_readOnly = false;
    m_damaged = false;
    m_pathWasLink = false;
    m_lock.reset();
    m_identity.reset();
    ClearJournal();
    m_changedOutsideJournal = false;
    // The master password and the hint go with the records.
    WipeSecrets(m_settings);
    m_settings = NoFileSettings();
    SetPath(std::string());
    SetFormat(WriteOptions{});
}

void FileSession::DeleteFile() {
    if (!m_path.empty() && ::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        throw std::system_error(errno, std::generic_category());
    Close();
}

void FileSession::Rename(const std::string& path) {
    // The lock goes with the name; nothing was read from or written to the new one yet.
    m_lock.reset();
    m_identity.reset();
    m_pathWasLink = IsSymbolicLink(path);
    try {
        m_lock.emplace(path, m_lockWait);
    } catch (const StoreError&) {
        // Another program holds the new name: the next save is refused rather than writing
        // over its work, and Save As remains.
        m_readOnly = true;
    }
    SetPath(path);
    // Nothing of the records is on disk under the new name yet.
    Tracking([&] { m_changedOutsideJournal = true; });
}

void FileSession::SetPath(const std::string& path) {
    if (path == m_path)
        return;
    m_path = path;
    Tell([](SessionListener& l) { l.PathChanged(); });
}

void FileSession::ClearJournal() noexcept {
    // The edits wipe the records and settings they keep as they go.
    m_pending.clear();
    m_openTransactions = 0;
    m_journal.clear();
    m_journal.shrink_to_fit();
    m_position = 0;
    m_savedPosition = 0;
}

void FileSession::AfterSettingsSwap(const FileSettings* replaced) {
    if (replaced == nullptr)
        return;
    // The key of a secret that changed will not be used again.
    if (replaced->masterPassword != m_settings.masterPassword)
        m_sealKeys.Forget(SealedFile::Secret::Password);
    if (replaced->hintAnswer != m_settings.hintAnswer)
        m_sealKeys.Forget(SealedFile::Secret::HintAnswer);
    Tell([](SessionListener& l) { l.SettingsChanged(); });
}

void FileSession::Push(Edit edit) {
    // A new edit ends the redo branch; a save made on it can no longer be reached.
    if (m_savedPosition && *m_savedPosition > m_position)
        m_savedPosition.reset();
    m_journal.erase(m_journal.begin() + static_cast<std::ptrdiff_t>(m_position),
                    m_journal.end());
    m_journal.push_back(std::move(edit));
    m_position = m_journal.size();
}

FileSession::Applied FileSession::Apply(Edit edit) {
    Applied applied;
    Tracking([&] {
        if (!edit.Apply(Target()))
            return;
        applied.changed = true;
        applied.node = edit.Node();
        AfterSettingsSwap(edit.ReplacedSettings());
        if (m_openTransactions > 0)
            m_pending.push_back(std::move(edit));
        else
            Push(std::move(edit));
    });
    if (applied && m_openTransactions == 0)
        Tell([](SessionListener& l) { l.Edited(); });
    return applied;
}

std::string FileSession::UndoName() const {
    return CanUndo() ? m_journal[m_position - 1].Name() : std::string();
}

std::string FileSession::RedoName() const {
    return CanRedo() ? m_journal[m_position].Name() : std::string();
}

void FileSession::Undo() {
    if (!CanUndo())
        return;
    Tracking([&] {
        Edit& edit = m_journal[m_position - 1];
        edit.Revert(Target());
        --m_position;
        AfterSettingsSwap(edit.ReplacedSettings());
    });
    Tell([](SessionListener& l) { l.Edited(); });
}

void FileSession::Redo() {
    if (!CanRedo())
        return;
    Tracking([&] {
        Edit& edit = m_journal[m_position];
        edit.Reapply(Target());
        ++m_position;
        AfterSettingsSwap(edit.ReplacedSettings());
    });
    Tell([](SessionListener& l) { l.Edited(); });
}

std::size_t FileSession::JournalFootprint() const {
    std::size_t bytes = m_journal.capacity() * sizeof(Edit);
    for (const Edit& edit : m_journal)
        bytes += edit.Footprint();
    return bytes;
}

FileSession::Transaction::Transaction(FileSession& session, std::string name)
    : m_session(session), m_name(std::move(name)), m_start(session.m_pending.size()) {
    ++m_session.m_openTransactions;
}

FileSession::Transaction::~Transaction() {
    if (m_done)
        return;
    FileSession& s = m_session;
    // Part of the work failed: take back what it did, newest first.
    s.Tracking([&] {
        while (s.m_pending.size() > m_start) {
            s.m_pending.back().Revert(s.Target());
            s.AfterSettingsSwap(s.m_pending.back().ReplacedSettings());
            s.m_pending.pop_back();
        }
        if (s.m_openTransactions > 0)
            --s.m_openTransactions;
    });
}

void FileSession::Transaction::Commit() {
    if (m_done)
        return;
    m_done = true;
    FileSession& s = m_session;
    bool edited = false;
    s.Tracking([&] {
        if (s.m_openTransactions > 0)
            --s.m_openTransactions;
        // An inner transaction leaves its edits to the outer one.
        if (s.m_openTransactions > 0 || s.m_pending.empty())
            return;
        std::vector<Edit> parts = std::move(s.m_pending);
        s.m_pending.clear();
        if (parts.size() == 1) {
            if (!m_name.empty())
                parts.front().Named(m_name);
            s.Push(std::move(parts.front()));
        } else {
            Edit compound = Edit::Compound(std::move(parts));
            if (!m_name.empty())
                compound.Named(m_name);
            s.Push(std::move(compound));
        }
        edited = true;
    });
    if (edited)
        s.Tell([](SessionListener& l) { l.Edited(); });
}

}  // namespace quillock
