#include "document/PasswordDocument.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "store/AtomicFile.h"
#include "store/Secrets.h"
#include "store/StoreError.h"
#include "store/TreeOperations.h"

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

// Runs `change` with the document's own tree changes not counted as edits.
template <typename F>
void Replacing(bool& flag, F&& change) {
    const bool was = std::exchange(flag, true);
    try {
        change();
    } catch (...) {
        flag = was;
        throw;
    }
    flag = was;
}

}  // namespace

PasswordDocument::PasswordDocument(const FieldCipher& cipher, const CodePage& codePage,
                                   QObject* parent)
    : QObject(parent), m_cipher(cipher), m_codePage(codePage), m_settings(NoFileSettings()) {
    m_tree.AddListener(this);
}

PasswordDocument::~PasswordDocument() {
    m_tree.RemoveListener(this);
}

std::string PasswordDocument::NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

ReadResult PasswordDocument::Open(const QString& path, const PasswordPrompt& prompt,
                                  Access access) {
    return Open(path, prompt, SealedPasswordPrompt{}, access);
}

ReadResult PasswordDocument::Open(const QString& path, const PasswordPrompt& prompt,
                                  const SealedPasswordPrompt& sealedPrompt, Access access) {
    const bool wasOpen = m_open;
    // The keys of the open file serve a read of the same file again while it stays open (the
    // reload offered when the file changed on disk); another file's keys are no business of
    // this one. Refresh closes the file first, so it derives again.
    if (!(m_open && path == m_path))
        m_sealKeys.Clear();
    ReadResult result;
    try {
        Replacing(m_replacing, [&] {
            m_tree.Clear();
            m_open = false;
            m_identity.reset();
            // The lock of the file that was open goes first: opening it again must not wait on
            // this document's own lock.
            m_lock.reset();
            m_readOnly = access == Access::ReadOnly;
            m_damaged = false;
            m_pathWasLink = IsSymbolicLink(NativePath(path));
            if (access == Access::Write)
                m_lock.emplace(NativePath(path), m_lockWait);
            result = ReadPasswordFile(NativePath(path), m_tree, m_settings, prompt, sealedPrompt,
                                      m_cipher, &m_sealKeys);
        });
    } catch (...) {
        // Whatever stopped the read (a damaged file, memory running out), the old path must not
        // stay behind an empty tree that a later save would write over the file.
        m_lock.reset();
        m_readOnly = false;
        WipeSecrets(m_settings);
        SetPath(QString());
        SetModified(false);
        SetFormat(WriteOptions{});
        if (wasOpen)
            emit closed();
        throw;
    }
    SetModified(false);
    if (result.status == ReadStatus::Cancelled) {
        m_lock.reset();
        m_readOnly = false;
        // Neither the file that was open nor the header of the one not opened stays behind.
        WipeSecrets(m_settings);
        SetPath(QString());
        SetFormat(WriteOptions{});
        if (wasOpen)
            emit closed();
        return result;
    }
    m_identity = result.identity;
    m_damaged = !result.damage.empty();
    m_open = true;
    SetPath(path);
    SetFormat(result.format);
    emit opened();
    return result;
}

void PasswordDocument::Create(const QString& path, const std::string& password,
                              const std::string& question, const std::string& answer,
                              const std::string& rootTitle, bool sealed) {
    FileSettings settings = m_settings;
    std::optional<FileLock> lock = NewLockFor(path);
    const WriteOptions format{sealed, m_sealParams};
    // The new file's keys, kept from its creation on, replace those of the file that was open.
    SealKeyCache keys;
    WriteOptions keeping = format;
    keeping.keys = &keys;
    CreatePasswordFile(NativePath(path), settings, password, question, answer, keeping, m_cipher);
    m_sealKeys = std::move(keys);
    if (lock)
        m_lock = std::move(lock);
    m_readOnly = false;
    m_damaged = false;
    m_pathWasLink = IsSymbolicLink(NativePath(path));
    m_identity = ReadFileIdentity(NativePath(path));
    Replacing(m_replacing, [&] {
        m_tree.Clear();
        PasswordNode root;
        root.title = rootTitle;
        root.icon = 0;
        root.kind = NodeKind::Root;
        InsertNode(m_tree, nullptr, root);
    });
    m_settings = std::move(settings);
    m_open = true;
    SetModified(false);
    SetPath(path);
    SetFormat(format);
    emit opened();
}

void PasswordDocument::Save() {
    if (m_path.isEmpty())
        return;
    if (m_readOnly || !m_lock)
        throw StoreError(StoreError::Code::Locked, NativePath(m_path), "it was opened read-only");
    if (m_damaged) {
        throw StoreError(StoreError::Code::WriteFailed, NativePath(m_path),
                         "it was damaged when it was read, and only what could be read is open");
    }
    if (PathBecameLink()) {
        throw StoreError(StoreError::Code::WriteFailed, NativePath(m_path),
                         "it was replaced by a symbolic link since it was opened; nothing is "
                         "written through it");
    }
    m_identity = WritePasswordFile(NativePath(m_path), m_tree, m_settings, WriteFormat(&m_sealKeys),
                                   m_cipher);
    SetModified(false);
}

void PasswordDocument::SaveAs(const QString& path) {
    std::optional<FileLock> lock = NewLockFor(path);
    // The new file gets salts of its own: kept keys come with the salts of the file they were
    // derived for, and two files sharing a wrapping key would show that they share the password
    // (and fall to one guessing effort). Its keys are kept from here on.
    SealKeyCache keys;
    m_identity = WritePasswordFile(NativePath(path), m_tree, m_settings, WriteFormat(&keys),
                                   m_cipher);
    m_sealKeys = std::move(keys);
    m_pathWasLink = IsSymbolicLink(NativePath(path));
    if (lock)
        m_lock = std::move(lock);
    m_readOnly = false;
    // The new file holds what was read, as the user chose to keep it.
    m_damaged = false;
    SetPath(path);
    SetModified(false);
}

bool PasswordDocument::ChangedOnDisk() const {
    // Only a file can hold someone else's records; anything else there makes the save fail.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile())
        return false;
    const std::optional<FileIdentity> now = ReadFileIdentity(NativePath(m_path));
    return now && now != m_identity;
}

bool PasswordDocument::PathBecameLink() const {
    return !m_path.isEmpty() && !m_pathWasLink && IsSymbolicLink(NativePath(m_path));
}

std::optional<FileLock> PasswordDocument::NewLockFor(const QString& path) const {
    if (m_lock && FileLock::LockPathOf(NativePath(path)) == FileLock::LockPathOf(m_lock->path()))
        return std::nullopt;
    return std::optional<FileLock>(std::in_place, NativePath(path), m_lockWait);
}

void PasswordDocument::WriteCopy(const QString& path) const {
    // A copy of a sealed file is sealed too: a template holds the master password and the
    // records as much as the file does. It gets salts of its own, so it does not show that it
    // shares its password with the file.
    WritePasswordFile(NativePath(path), m_tree, m_settings, WriteFormat(), m_cipher);
}

void PasswordDocument::SetSealed(bool sealed) {
    if (!m_open || sealed == m_format.sealed)
        return;
    WriteOptions format = m_format;
    format.sealed = sealed;
    if (sealed)
        format.params = m_sealParams;
    SetFormat(format);
    SetModified(true);
}

WriteOptions PasswordDocument::WriteFormat(SealKeyCache* keys) const {
    WriteOptions format = m_format;
    format.keys = keys;
    if (format.sealed) {
        format.params.opsLimit = std::max(format.params.opsLimit, m_sealParams.opsLimit);
        format.params.memLimit = std::max(format.params.memLimit, m_sealParams.memLimit);
    }
    return format;
}

void PasswordDocument::SetFormat(const WriteOptions& format) {
    const bool changed = format.sealed != m_format.sealed;
    m_format = format;
    m_format.keys = nullptr;
    // A legacy file, or none, has no use for derived keys.
    if (!m_format.sealed)
        m_sealKeys.Clear();
    if (changed)
        emit formatChanged();
}

void PasswordDocument::Close() {
    const bool wasOpen = m_open;
    Replacing(m_replacing, [&] { m_tree.Clear(); });
    SetClosed();
    if (wasOpen)
        emit closed();
}

void PasswordDocument::DeleteFile() {
    if (!m_path.isEmpty() && ::unlink(NativePath(m_path).c_str()) != 0 && errno != ENOENT)
        throw std::system_error(errno, std::generic_category());
    Close();
}

void PasswordDocument::Rename(const QString& path) {
    // The lock goes with the name; nothing was read from or written to the new one yet.
    m_lock.reset();
    m_identity.reset();
    m_pathWasLink = IsSymbolicLink(NativePath(path));
    try {
        m_lock.emplace(NativePath(path), m_lockWait);
    } catch (const StoreError&) {
        // Another program holds the new name: the next save is refused rather than writing
        // over its work, and Save As remains.
        m_readOnly = true;
    }
    SetPath(path);
    // Nothing of the records is on disk under the new name yet.
    SetModified(true);
}

void PasswordDocument::EditSettings(const std::function<void(FileSettings&)>& edit) {
    FileSettings settings = m_settings;
    edit(settings);
    if (settings == m_settings)
        return;
    // The key of a secret that changed will not be used again.
    if (settings.masterPassword != m_settings.masterPassword)
        m_sealKeys.Forget(SealedFile::Secret::Password);
    if (settings.hintAnswer != m_settings.hintAnswer)
        m_sealKeys.Forget(SealedFile::Secret::HintAnswer);
    m_settings = std::move(settings);
    SetModified(true);
    emit settingsChanged();
}

void PasswordDocument::SetPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged(m_path);
}

void PasswordDocument::SetModified(bool modified) {
    if (m_replacing || modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(m_modified);
}

void PasswordDocument::SetClosed() {
    m_open = false;
    m_readOnly = false;
    m_damaged = false;
    m_pathWasLink = false;
    m_lock.reset();
    m_identity.reset();
    // The master password and the hint go with the records.
    WipeSecrets(m_settings);
    SetPath(QString());
    SetModified(false);
    SetFormat(WriteOptions{});
}

}  // namespace quillock
