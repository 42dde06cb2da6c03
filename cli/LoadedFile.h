// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

#include "cli/PasswordInput.h"
#include "cli/TextCodec.h"
#include "store/FieldCipher.h"
#include "store/FileSession.h"

namespace quillock::cli {

// The file one command works on: a FileSession opened with the companion's way of asking for
// the master password and of reporting what the read had to mend. Changes go through the
// session's edits; Save writes them back.
class LoadedFile {
  public:
    enum class Access {
        Read,   // the command only reads
        Write,  // the command may save: the file's lock is held from before the read on
    };

    // Opens the file at `path` with `cipher`, legacy or sealed, asking `passwords` for its
    // master password once (for a sealed file, to unlock it). Throws CliError (wrong password)
    // when the password does not match, and StoreError when the file cannot be locked or read.
    // Records that the file places under no parent, or too deep, are reported on `warnings`.
    LoadedFile(std::string path, Access access, PasswordInput& passwords, const TextCodec& codec,
               const FieldCipher& cipher, std::FILE* warnings);
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    FileSession& session() noexcept { return m_session; }
    const RecordTree& tree() const noexcept { return m_session.Tree(); }
    const FileSettings& settings() const noexcept { return m_session.Settings(); }
    const std::string& path() const noexcept { return m_session.Path(); }
    bool sealed() const noexcept { return m_session.IsSealed(); }
    // Gives the file a new master password (file bytes) from the next Save on.
    void SetMasterPassword(const std::string& password);
    // Whether the read found the file damaged (each finding went to the warnings): Save then
    // refuses, since it would write only what was kept, until ConfirmRepair.
    bool damaged() const noexcept { return m_damaged; }
    // The user asked (--repair) to save what was read over the damaged file.
    void ConfirmRepair() noexcept { m_repairConfirmed = true; }

    // Writes the records back in place, atomically. Only for Write access. Warns when the file
    // can be read by other users (a save keeps the file's permissions as they are). Throws
    // CliError for a damaged file without ConfirmRepair, and for a path that became a symbolic
    // link since the read (the save would go where someone else chose).
    void Save();

  private:
    std::FILE* m_warnings;
    FileSession m_session;
    bool m_damaged = false;
    bool m_repairConfirmed = false;
};

}  // namespace quillock::cli
