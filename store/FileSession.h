// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "store/CodePage.h"
#include "store/Edit.h"
#include "store/FieldCipher.h"
#include "store/FileIdentity.h"
#include "store/FileLock.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/RecordStamper.h"
#include "store/RecordTree.h"
#include "store/SealKeyCache.h"

namespace quillock {

class TreeListener;

// Told when the state of a FileSession changes, beyond the records (which its TreeListeners
// hear of).
class SessionListener {
  public:
    virtual ~SessionListener() = default;
    virtual void Opened() {}
    virtual void Closed() {}
    virtual void PathChanged() {}
    virtual void ModifiedChanged(bool /*modified*/) {}
    // The header settings changed (the tree colours, for one).
    virtual void SettingsChanged() {}
    // The file became sealed or legacy.
    virtual void FormatChanged() {}
    // What Undo and Redo would do changed.
    virtual void JournalChanged() {}
    // An edit, an Undo or a Redo was completed (outside any transaction).
    virtual void Edited() {}
    // The records were written under the session's path (Save, Save As).
    virtual void Saved() {}
};

// The one open password file, for the window and the companion alike: its records, header
// settings, format (legacy or sealed) with the kept keys, its lock and identity on disk, and
// the journal of its edits.
//
// Nothing else changes the records: every change is an Edit given to Apply, which keeps it in
// the journal for Undo and Redo. "Modified" means the journal stands elsewhere than at the last
// save (or the file's name or format changed since). Reads and writes throw StoreError; a failed
// read leaves nothing open, a failed write leaves the session (and the file on disk) as they
// were. The journal holds records and secrets and is wiped with them whenever the file closes.
//
// While a file is open the session holds its lock (see FileLock), so no other writer changes it
// meanwhile; a file that another program holds can be opened read-only, without the lock, and
// is then never written under its own name.
class FileSession {
  public:
    explicit FileSession(const FieldCipher& cipher = FieldCipher::Default());
    FileSession(const FileSession&) = delete;
    FileSession& operator=(const FileSession&) = delete;
    ~FileSession();

    const RecordTree& Tree() const noexcept { return m_tree; }
    const FileSettings& Settings() const noexcept { return m_settings; }
    const std::string& Path() const noexcept { return m_path; }
    bool HasPath() const noexcept { return !m_path.empty(); }
    bool IsOpen() const noexcept { return m_open; }
    bool IsModified() const noexcept;
    bool IsReadOnly() const noexcept { return m_readOnly; }
    bool IsSealed() const noexcept { return m_format.sealed; }
    const FieldCipher& Cipher() const noexcept { return m_cipher; }
    const SealKeyCache& SealKeys() const noexcept { return m_sealKeys; }
    // True when a file exists at the path and is not the one the session last read or wrote.
    bool ChangedOnDisk() const;
    // True when the path is a symbolic link now but was not when the file was opened or last
    // written: Save refuses then, since the link may lead anywhere someone chose.
    bool PathBecameLink() const;
    // The open file was read with damage (see ReadResult::damage): only what could be read is
    // open, and Save refuses to write it over the file until ConfirmRepair (Save As may).
    bool IsDamaged() const noexcept { return m_damaged; }
    void ConfirmRepair() noexcept { m_damaged = false; }
    void SetLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }
    // The code page of legacy files (the settings'): their texts are kept in it, and an older
    // sealed file's are read from it. It must outlive the session.
    void SetCodePage(const CodePage& codePage) { m_codePage = &codePage; }
    const CodePage& LegacyCodePage() const noexcept { return *m_codePage; }
    // What the records' and settings' texts are in: UTF-8 for a sealed file
    // (CodePage::Utf8()), the legacy code page otherwise. Edits bring texts in it.
    const CodePage& TextEncoding() const noexcept {
        return m_format.sealed ? CodePage::Utf8() : *m_codePage;
    }
    // What stamps the records edits change (its clock and random source can be replaced).
    RecordStamper& Stamper() noexcept { return m_stamper; }
    // How costly the key derivation of the files this session seals is (tests ask for less).
    void SetSealParams(const SealParams& params) { m_sealParams = params; }
    const SealParams& SealParameters() const noexcept { return m_sealParams; }

    void AddTreeListener(TreeListener* listener) { m_tree.AddListener(listener); }
    void RemoveTreeListener(TreeListener* listener) { m_tree.RemoveListener(listener); }
    void AddListener(SessionListener* listener);
    void RemoveListener(SessionListener* listener);

    enum class Access { Write, ReadOnly };
    // Reads `path`, replacing whatever was open (see ReadPasswordFile). For Access::Write the
    // file's lock is taken first (StoreError Locked when another program keeps it). Cancelled or
    // failed, nothing is open afterwards and no lock is held.
    ReadResult Open(const std::string& path, const PasswordPrompt& prompt,
                    const SealedPasswordPrompt& sealedPrompt, Access access = Access::Write);
    // Writes a new file holding only the header, then opens it with a root titled `rootTitle`
    // (not on disk until the first save); nothing to undo. The texts are in the new file's
    // encoding: UTF-8 when `sealed`, the legacy code page otherwise. With `exclusive` the file
    // written holds the root too, and an existing file is never replaced (StoreError
    // AlreadyExists). A failure leaves the session as it was.
    void Create(const std::string& path, const std::string& password, const std::string& question,
                const std::string& answer, const std::string& rootTitle, bool sealed,
                bool exclusive = false);
    // Writes the records to the path. A read-only session throws StoreError(Locked); a damaged
    // one, or one whose path became a link (see above), StoreError(WriteFailed).
    void Save();
    // Writes the records to `path`, which becomes the session's path once written. The new
    // file gets salts and keys of its own.
    void SaveAs(const std::string& path);
    // Writes the records to `path` and leaves the session's own path alone (templates).
    void WriteCopy(const std::string& path) const;
    // Forgets the records, the journal and the secrets; nothing is open afterwards.
    void Close();
    // Removes the file from disk, then closes. A file already gone counts as removed; any other
    // failure throws std::system_error and leaves everything open.
    void DeleteFile();
    // The records go on under another name, which exists on disk from the next save on.
    void Rename(const std::string& path);
    // Seals the open file at its next save, or writes it legacy again; the file counts as
    // changed. The texts go with the format: to UTF-8 when sealing, to the legacy code page when
    // not, and records without an id get one when sealing. A text that cannot be carried over
    // (a character the code page lacks; a byte it leaves undefined) throws
    // StoreError(InvalidEdit) naming the record, the field and the character, and changes
    // nothing. Edits of the journal that hold such texts can no longer be undone: the journal is
    // dropped then.
    void SetSealed(bool sealed);

    // Applies `edit` and keeps it in the journal (or in the open transaction). Returns the node
    // an insert, copy or move put in place (or, for other edits, a non-null marker that the edit
    // changed something); null when the edit changed nothing, and then nothing is journaled.
    // Throws StoreError(InvalidEdit), changing nothing.
    struct Applied {
        bool changed = false;
        TreeNode* node = nullptr;
        explicit operator bool() const noexcept { return changed; }
    };
    Applied Apply(Edit edit);

    // Not while a transaction holds edits of its own: they are not in the journal yet.
    bool CanUndo() const noexcept { return m_position > 0 && m_pending.empty(); }
    bool CanRedo() const noexcept { return m_position < m_journal.size() && m_pending.empty(); }
    // The names of the edits Undo and Redo would take back or make again ("Delete Item").
    std::string UndoName() const;
    std::string RedoName() const;
    void Undo();
    void Redo();
    // About how many bytes the journal keeps.
    std::size_t JournalFootprint() const;
    std::size_t JournalSize() const noexcept { return m_journal.size(); }

    // Groups the edits applied while it lives into one journal step, named `name` (the first
    // edit's name when empty). Destroyed without Commit (an exception part-way), it reverts
    // them, so a command that fails changes nothing.
    class Transaction {
      public:
        Transaction(FileSession& session, std::string name);
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();
        void Commit();

      private:
        FileSession& m_session;
        std::string m_name;
        std::size_t m_start;
        bool m_done = false;
    };

  private:
    void SetPath(const std::string& path);
    void SetFormat(const WriteOptions& format);
    void SetClosed();
    void ClearJournal() noexcept;
    void Push(Edit edit);
    void AfterSettingsSwap(const FileSettings* replaced);
    WriteOptions WriteFormat(SealKeyCache* keys = nullptr) const;
    EditTarget Target() noexcept { return {m_tree, m_settings, &m_stamper}; }
    // Converts every text of the session, the journal's included, from `from` to `to`.
    void Recode(const CodePage& from, const CodePage& to);
    // Gives every record without an id a new one (created and changed stay unknown).
    void GiveMissingIds();
    std::optional<FileLock> NewLockFor(const std::string& path) const;
    void MarkSaved();
    // Runs `change`, then tells the listeners what it changed in the modified state and the
    // journal.
    template <typename F>
    void Tracking(F&& change);
    template <typename F>
    void Tell(F&& f) {
        for (SessionListener* l : std::vector<SessionListener*>(m_listeners))
            f(*l);
    }

    const FieldCipher& m_cipher;
    RecordTree m_tree;
    FileSettings m_settings;
    std::string m_path;
    bool m_open = false;
    bool m_readOnly = false;
    WriteOptions m_format;
    SealParams m_sealParams = SealParams::Standard();
    const CodePage* m_codePage = &CodePage::Default();
    RecordStamper m_stamper;
    SealKeyCache m_sealKeys;
    std::optional<FileLock> m_lock;
    std::optional<FileIdentity> m_identity;
    std::chrono::milliseconds m_lockWait = FileLock::kDefaultWait;
    std::vector<SessionListener*> m_listeners;
    bool m_damaged = false;
    // Whether the path was a symbolic link when the file was read or last written.
    bool m_pathWasLink = false;

    std::vector<Edit> m_journal;
    std::size_t m_position = 0;
    // The journal position of the last save; none when that state can no longer be reached.
    std::optional<std::size_t> m_savedPosition = 0;
    // Changes outside the journal (a new name, a new format) not yet saved.
    bool m_changedOutsideJournal = false;
    // Edits of the open transactions, not yet in the journal.
    std::vector<Edit> m_pending;
    std::size_t m_openTransactions = 0;
};

}  // namespace quillock
