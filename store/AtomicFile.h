#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillock {

// Whole-file reads and writes for the password store.
//
// ReadWholeFile throws StoreError(OpenFailed) when the file cannot be opened or read.
// WriteFileAtomically writes a temporary file beside the target, syncs it and renames it over
// the target, so the target holds either its old bytes or all of the new ones. A new file is
// readable by its owner only; an existing one keeps its permissions. A link is followed, so the
// file it points at is replaced, not the link. Throws StoreError(WriteFailed) on any failure, with
// the target untouched.
std::string ReadWholeFile(const std::string& path);
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// A whole file's bytes as ReadFileContents read them.
class FileContents {
  public:
    FileContents(std::unique_ptr<char[]> data, std::size_t size) noexcept
        : m_data(std::move(data)), m_size(size) {}
    std::string_view view() const noexcept { return {m_data.get(), m_size}; }

  private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size;
};

// ReadWholeFile without the copy into a string: the file is read straight into memory sized
// from its length, which nothing clears first. Throws as ReadWholeFile does.
FileContents ReadFileContents(const std::string& path);

// WriteFileAtomically for bytes that are made in pieces: each piece goes to the temporary file
// as soon as it is made, and the disk starts on it at once, so the sync in Commit has little left
// to wait for. The guarantees are those of WriteFileAtomically. A writer that is destroyed before
// its Commit, or whose Write or Commit failed, removes its temporary file and leaves the target
// untouched.
class AtomicFileWriter {
  public:
    // The permissions the target has once committed.
    enum class Permissions {
        KeepExisting,  // those of the file it replaces; owner-only for a new file
        OwnerOnly,     // owner-only always, for files that carry secrets in clear
    };

    // Creates the temporary file beside the target. Throws StoreError(WriteFailed).
    explicit AtomicFileWriter(const std::string& path,
                              Permissions permissions = Permissions::KeepExisting);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Appends `bytes` to the temporary file. Throws StoreError(WriteFailed).
    void Write(std::string_view bytes);
    // Syncs the temporary file and renames it over the target. Throws StoreError(WriteFailed).
    void Commit();

    // The temporary file's name, for a library that writes only to files it opens by name. It
    // may truncate and write the file there in place of Write; once it has closed it, Commit
    // syncs and renames it as usual, and a writer that does not commit removes it.
    const std::string& temporaryPath() const noexcept { return m_temp; }

  private:
    [[noreturn]] void Fail(const std::string& detail);
    // Closes and removes the temporary file, if there still is one.
    void Discard() noexcept;

    std::string m_path;
    std::string m_target;
    std::string m_directory;
    std::string m_temp;
    int m_fd = -1;
    std::uint64_t m_written = 0;
};

}  // namespace quillock
