#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "cli/PasswordInput.h"
#include "cli/TextCodec.h"
#include "store/FieldCipher.h"
#include "store/FileLock.h"
#include "store/FileSettings.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/SealKeyCache.h"

namespace quillock::cli {

// A password file read into memory for one command, and written back when the command changed
// it.
class LoadedFile {
  public:
    enum class Access {
        Read,   // the command only reads
        Write,  // the command may save: the file's lock is held from before the read on
    };

    // Reads the file at `path` with `cipher`, legacy or sealed, asking `passwords` for its master
    // password once the header is read (or, for a sealed file, to unlock it). For Write, takes the
    // file's lock first, waiting a little for another writer to finish. Throws CliError (wrong
    // password) when the password does not match, and StoreError when the file cannot be locked or
    // read. Records that the file places under no parent, or too deep, are reported on `warnings`.
    // `cipher` must outlive the object; saving uses it too.
    LoadedFile(std::string path, Access access, PasswordInput& passwords, const TextCodec& codec,
               const FieldCipher& cipher, std::FILE* warnings);
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;
    // Wipes the master password and the hint; the records wipe themselves.
    ~LoadedFile();

    RecordTree& tree() noexcept { return m_tree; }
    const FileSettings& settings() const noexcept { return m_settings; }
    const std::string& path() const noexcept { return m_path; }
    // Whether the file was read sealed, and so is saved sealed; `seal` changes that.
    bool sealed() const noexcept { return m_format.sealed; }
    // Makes the next Save write the file sealed (with the standard parameters) or legacy.
    void SetSealed(bool sealed);
    // Gives the file a new master password (file bytes) from the next Save on.
    void SetMasterPassword(const std::string& password);
    // Whether the read found the file damaged (each finding went to the warnings): Save then
    // refuses, since it would write only what was kept, until ConfirmRepair.
    bool damaged() const noexcept { return m_damaged; }
    // The user asked (--repair) to save what was read over the damaged file.
    void ConfirmRepair() noexcept { m_repairConfirmed = true; }

    // Writes the tree back in place, atomically: the file holds either its old or its new
    // content, whatever happens meanwhile. Only for Write access. Warns when the file can be
    // read by other users (a save keeps the file's permissions as they are). Throws CliError
    // for a damaged file without ConfirmRepair, and for a path that became a symbolic link
    // since the read (the save would go where someone else chose).
    void Save() const;

  private:
    std::string m_path;
    const FieldCipher& m_cipher;
    std::FILE* m_warnings;
    std::optional<FileLock> m_lock;
    RecordTree m_tree;
    FileSettings m_settings;
    WriteOptions m_format;
    bool m_damaged = false;
    bool m_repairConfirmed = false;
    // Whether the path was a symbolic link when the file was read.
    bool m_wasLink = false;
    // The key that unlocked a sealed file, so that saving it derives no key for the password.
    mutable SealKeyCache m_keys;
};

}  // namespace quillock::cli
