#pragma once

#include <cstdio>
#include <string>

#include "cli/PasswordInput.h"
#include "cli/TextCodec.h"
#include "store/FieldCipher.h"
#include "store/FileSettings.h"
#include "store/RecordTree.h"

namespace quillock::cli {

// A password file read into memory for one command, and written back when the command changed
// it.
class LoadedFile {
  public:
    // Reads the file at `path` with `cipher`, asking `passwords` for its master password once
    // the header is read. Throws CliError (wrong password) when the password does not match, and
    // StoreError when the file cannot be read. Records that the file places under no parent are
    // reported on `warnings`. `cipher` must outlive the object; saving uses it too.
    LoadedFile(std::string path, PasswordInput& passwords, const TextCodec& codec,
               const FieldCipher& cipher, std::FILE* warnings);
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    RecordTree& tree() noexcept { return m_tree; }
    const FileSettings& settings() const noexcept { return m_settings; }
    const std::string& path() const noexcept { return m_path; }

    // Writes the tree back in place, atomically: the file holds either its old or its new
    // content, whatever happens meanwhile.
    void Save() const;

  private:
    std::string m_path;
    const FieldCipher& m_cipher;
    RecordTree m_tree;
    FileSettings m_settings;
};

}  // namespace quillock::cli
