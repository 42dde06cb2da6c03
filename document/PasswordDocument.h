#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/FileIdentity.h"
#include "store/FileLock.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/SealKeyCache.h"
#include "store/TreeListener.h"

namespace quillock {

// The one open password file: its records, its header settings, its path, whether it is open,
// the cipher and code page its texts use, and whether it changed since it was last read or
// written. Only this class changes those; the window, the command handlers and the views are
// handed the document and change records through its tree's API, which tells every listener.
//
// Reads and writes throw StoreError; a failed read leaves nothing open, a failed write leaves
// the document (and the file on disk) as they were.
//
// While a file is open the document holds its lock (see FileLock), so a second window or the
// companion cannot write it meanwhile; a file another program holds can be opened read-only,
// without the lock, and is then never written under its own name. The document also keeps the
// identity of the file as it last read or wrote it, so a change someone made on disk meanwhile
// is noticed before a save would drop it.
class PasswordDocument : public QObject, private TreeListener {
    Q_OBJECT
  public:
    explicit PasswordDocument(const FieldCipher& cipher = FieldCipher::Default(),
                              const CodePage& codePage = CodePage::Default(),
                              QObject* parent = nullptr);
    ~PasswordDocument() override;

    RecordTree& Tree() { return m_tree; }
    const RecordTree& Tree() const { return m_tree; }
    const FileSettings& Settings() const { return m_settings; }
    // Exactly as given: on Linux blanks at either end belong to the file name.
    const QString& Path() const { return m_path; }
    bool HasPath() const { return !m_path.isEmpty(); }
    bool IsOpen() const { return m_open; }
    bool IsModified() const { return m_modified; }
    const FieldCipher& Cipher() const { return m_cipher; }
    const CodePage& TextCodePage() const { return m_codePage; }
    // Opened without the lock: Save refuses to write (the records may go elsewhere by SaveAs).
    bool IsReadOnly() const { return m_readOnly; }
    // True when a file exists at the path and is not the one the document last read or wrote:
    // replaced or rewritten, or (for a path nothing was written to yet) created by someone else.
    // A removed file, or a folder or the like in its place, is no change a save could drop.
    bool ChangedOnDisk() const;
    // True when the path is a symbolic link now but was not when the file was opened or last
    // written: Save refuses then, since the link may lead anywhere someone chose.
    bool PathBecameLink() const;
    // The open file was read with damage (see ReadResult::damage): only what could be read is
    // open, and Save refuses to write it over the file until ConfirmRepair (Save As may).
    bool IsDamaged() const { return m_damaged; }
    void ConfirmRepair() { m_damaged = false; }
    // How long Open, Create and SaveAs wait for a lock that another program holds.
    void SetLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Whether the open file is sealed (see SealedFile), or will be from its next save on. A file
    // keeps the kind it was read or created as through every save, Save As and copy.
    bool IsSealed() const { return m_format.sealed; }
    // Seals the open file at its next save, or writes it in the legacy format again; either way
    // the file counts as changed.
    void SetSealed(bool sealed);
    // How costly the key derivation of the files this document seals is: the standard cost
    // unless a test asks for less. A sealed file read with a lower cost is raised to this one
    // when it is saved.
    void SetSealParams(const SealParams& params) { m_sealParams = params; }
    // The keys derived for the open sealed file's password and hint answer, kept from the read
    // (or the first save) on, so that saving it again derives nothing until a secret changes.
    // Emptied when the file closes, another one is opened or created, or the file turns legacy.
    const SealKeyCache& SealKeys() const { return m_sealKeys; }

    enum class Access { Write, ReadOnly };
    // Reads `path`, replacing whatever was open, behind `prompt` (empty: no password asked).
    // For Access::Write the file's lock is taken first (StoreError Locked when another program
    // keeps it) and held until the file is closed. Cancelled or failed (StoreError), nothing is
    // open afterwards, the path is empty and no lock is held. A sealed file is unlocked through
    // `sealedPrompt`; without one it fails with StoreError(Sealed).
    ReadResult Open(const QString& path, const PasswordPrompt& prompt,
                    Access access = Access::Write);
    ReadResult Open(const QString& path, const PasswordPrompt& prompt,
                    const SealedPasswordPrompt& sealedPrompt, Access access = Access::Write);
    // Writes a new file holding only the header, sealed when `sealed`, then opens it with a
    // root titled `rootTitle`. A failure leaves the document as it was.
    void Create(const QString& path, const std::string& password, const std::string& question,
                const std::string& answer, const std::string& rootTitle, bool sealed = false);
    // Writes the records to the path (nothing happens without one). A read-only document
    // throws StoreError(Locked) and writes nothing; a damaged one, or one whose path became a
    // link (see above), StoreError(WriteFailed).
    void Save();
    // Writes the records to `path`, which becomes the document's path once written.
    void SaveAs(const QString& path);
    // Writes the records to `path` and leaves the document's own path alone (templates).
    void WriteCopy(const QString& path) const;
    // Removes every record and wipes the master password and the hint; nothing is open
    // afterwards.
    void Close();
    // Removes the file from disk, then closes the document. A file already gone counts as
    // removed; any other failure throws std::system_error and leaves everything open.
    void DeleteFile();
    // The records go on under another name, which exists on disk from the next save on.
    void Rename(const QString& path);
    // Changes the header settings (password, hint, colours, custom field names).
    void EditSettings(const std::function<void(FileSettings&)>& edit);

    static std::string NativePath(const QString& path);

  signals:
    void opened();
    void closed();
    void pathChanged(const QString& path);
    void modifiedChanged(bool modified);
    // EditSettings changed the header settings (the tree colours, for one).
    void settingsChanged();
    // The open file became sealed or legacy: read, created, closed or switched by SetSealed.
    void formatChanged();

  private:
    void SetPath(const QString& path);
    void SetModified(bool modified);
    void SetClosed();
    void SetFormat(const WriteOptions& format);
    // The format the next write uses: the file's own, with the key derivation no cheaper than
    // the document's, sealed with `keys` when given.
    WriteOptions WriteFormat(SealKeyCache* keys = nullptr) const;
    // The lock of `path`; nothing when the lock already held covers it.
    std::optional<FileLock> NewLockFor(const QString& path) const;

    void AfterInsert(const TreeNode*, std::size_t, std::size_t) override { SetModified(true); }
    void AfterRemove(const TreeNode*, std::size_t, std::size_t) override { SetModified(true); }
    void AfterReorder(const TreeNode*) override { SetModified(true); }
    void AfterRecordChange(const TreeNode*) override { SetModified(true); }
    void AfterReset() override { SetModified(true); }

    const FieldCipher& m_cipher;
    const CodePage& m_codePage;
    RecordTree m_tree;
    FileSettings m_settings;
    QString m_path;
    bool m_open = false;
    bool m_modified = false;
    bool m_readOnly = false;
    WriteOptions m_format;
    SealParams m_sealParams = SealParams::Standard();
    SealKeyCache m_sealKeys;
    std::optional<FileLock> m_lock;
    // The file as last read or written; nothing while no file of the path was read or written.
    std::optional<FileIdentity> m_identity;
    std::chrono::milliseconds m_lockWait = FileLock::kDefaultWait;
    bool m_damaged = false;
    bool m_pathWasLink = false;
    // Set while the document itself refills or empties the tree, which is no user change.
    bool m_replacing = false;
};

}  // namespace quillock
