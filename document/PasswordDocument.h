// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

#include "document/FileText.h"
#include "store/CodePage.h"
#include "store/Edit.h"
#include "store/FieldCipher.h"
#include "store/FileSession.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/SealKeyCache.h"

namespace quillock {

// The window's side of the open password file: the store's FileSession, with Qt paths and
// signals for the views and the frame. The session owns the records, the header settings, the
// lock, the format and the journal of edits; the window, the command handlers and the views
// change records only by handing edits to Apply (or to the session itself), never through the
// tree, which they see read-only.
//
// Reads and writes throw StoreError; a failed read leaves nothing open, a failed write leaves
// the document (and the file on disk) as they were.
class PasswordDocument : public QObject, private SessionListener {
    Q_OBJECT
  public:
    explicit PasswordDocument(const FieldCipher& cipher = FieldCipher::Default(),
                              const CodePage& codePage = CodePage::Default(),
                              QObject* parent = nullptr);
    ~PasswordDocument() override;

    FileSession& Session() { return m_session; }
    const FileSession& Session() const { return m_session; }
    const RecordTree& Tree() const { return m_session.Tree(); }
    const FileSettings& Settings() const { return m_session.Settings(); }
    // Exactly as given: on Linux blanks at either end belong to the file name.
    const QString& Path() const { return m_path; }
    bool HasPath() const { return !m_path.isEmpty(); }
    bool IsOpen() const { return m_session.IsOpen(); }
    bool IsModified() const { return m_session.IsModified(); }
    const FieldCipher& Cipher() const { return m_session.Cipher(); }
    const CodePage& TextCodePage() const { return m_codePage; }
    // Opened without the lock: Save refuses to write (the records may go elsewhere by SaveAs).
    bool IsReadOnly() const { return m_session.IsReadOnly(); }
    // True when a file exists at the path and is not the one the document last read or wrote.
    bool ChangedOnDisk() const { return m_session.ChangedOnDisk(); }
    // See FileSession: a path that became a link, a file read with damage.
    bool PathBecameLink() const { return m_session.PathBecameLink(); }
    bool IsDamaged() const { return m_session.IsDamaged(); }
    void ConfirmRepair() { m_session.ConfirmRepair(); }
    void SetLockWait(std::chrono::milliseconds wait) { m_session.SetLockWait(wait); }

    // Whether the open file is sealed (see SealedFile), or will be from its next save on.
    bool IsSealed() const { return m_session.IsSealed(); }
    // Throws StoreError(InvalidEdit) naming a text the new format cannot hold (see
    // FileSession::SetSealed), changing nothing.
    void SetSealed(bool sealed);
    void SetSealParams(const SealParams& params) { m_session.SetSealParams(params); }
    const SealKeyCache& SealKeys() const { return m_session.SealKeys(); }

    // Changes the file by one edit (see FileSession::Apply).
    FileSession::Applied Apply(Edit edit) { return m_session.Apply(std::move(edit)); }
    bool CanUndo() const { return m_session.CanUndo(); }
    bool CanRedo() const { return m_session.CanRedo(); }
    void Undo() { m_session.Undo(); }
    void Redo() { m_session.Redo(); }

    enum class Access { Write, ReadOnly };
    // Reads `path`, replacing whatever was open, behind `prompt` (empty: no password asked).
    // See FileSession::Open.
    ReadResult Open(const QString& path, const PasswordPrompt& prompt,
                    Access access = Access::Write);
    ReadResult Open(const QString& path, const PasswordPrompt& prompt,
                    const SealedPasswordPrompt& sealedPrompt, Access access = Access::Write);
    // Writes a new file holding only the header, sealed when `sealed`, then opens it with a
    // root titled `rootTitle`. A failure leaves the document as it was.
    void Create(const QString& path, const std::string& password, const std::string& question,
                const std::string& answer, const std::string& rootTitle, bool sealed = false);
    void Save() { m_session.Save(); }
    void SaveAs(const QString& path) {
        m_pending = path;
        m_session.SaveAs(NativePath(path));
    }
    void WriteCopy(const QString& path) const { m_session.WriteCopy(NativePath(path)); }
    void Close() { m_session.Close(); }
    void DeleteFile() { m_session.DeleteFile(); }
    void Rename(const QString& path) {
        m_pending = path;
        m_session.Rename(NativePath(path));
    }
    // Changes the header settings (password, hint, colours, custom field names) as one edit.
    void EditSettings(const std::function<void(FileSettings&)>& edit,
                      const std::string& name = "File Settings");

    static std::string NativePath(const QString& path);

  signals:
    void opened();
    void closed();
    void pathChanged(const QString& path);
    void modifiedChanged(bool modified);
    // The header settings changed (the tree colours, for one).
    void settingsChanged();
    // The open file became sealed or legacy: read, created, closed or switched by SetSealed.
    void formatChanged();
    // What Undo and Redo would do changed.
    void journalChanged();
    // An edit, Undo or Redo was completed.
    void edited();
    // The records were written under the document's path (Save, Save As).
    void saved();

  private:
    void Opened() override {
        SetSealedFileText(m_session.IsSealed());
        emit opened();
    }
    void Closed() override {
        SetSealedFileText(false);
        emit closed();
    }
    void PathChanged() override;
    void ModifiedChanged(bool modified) override { emit modifiedChanged(modified); }
    void SettingsChanged() override { emit settingsChanged(); }
    void FormatChanged() override {
        SetSealedFileText(m_session.IsSealed());
        emit formatChanged();
    }
    void JournalChanged() override { emit journalChanged(); }
    void Edited() override { emit edited(); }
    void Saved() override { emit saved(); }

    const CodePage& m_codePage;
    FileSession m_session;
    QString m_path;
    // The path last handed to the session, as the user wrote it.
    QString m_pending;
};

}  // namespace quillock
