// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/FileIdentity.h"

namespace quillock {

// Whole-file reads and writes for the password store.
//
// Reads take regular files only, of up to `limit` bytes: a directory, a device, a pipe or a
// socket throws StoreError(NotAFile), and a larger file StoreError(TooLarge) before anything is
// read. Otherwise ReadWholeFile throws StoreError(OpenFailed) when the file cannot be opened or
// read.
// WriteFileAtomically writes a temporary file beside the target, syncs it and renames it over
// the target, so the target holds either its old bytes or all of the new ones. A new file is
// readable by its owner only; an existing one keeps its permissions, and its owner and group as
// far as this process may set them. A link is followed, so the file it points at is replaced,
// not the link. Throws StoreError(WriteFailed) on any failure, with the target untouched.

// The largest file any reader of the store takes: far beyond any real password file, list or
// text to import, and small enough to hold in memory.
inline constexpr std::uint64_t kMaxInputFileSize = std::uint64_t{256} << 20;

std::string ReadWholeFile(const std::string& path, std::uint64_t limit = kMaxInputFileSize);
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// True when the file `path` leads to can be read by its group or by anyone (mode bits 040 or
// 004). A save keeps a file's permissions, so a program warns the user about such a file rather
// than changing them silently.
bool IsReadableByOthers(const std::string& path);

// True when `path` itself is a symbolic link (whatever it leads to). A program that opened a
// file by a plain name compares this before it saves, so that a link someone put in its place
// meanwhile does not send the save elsewhere.
bool IsSymbolicLink(const std::string& path);

// A whole file's bytes as ReadFileContents read them, and the identity of the file they came
// from. The bytes are wiped when the object goes: a password file's hex is its secrets under a
// key anyone can find, and text to import holds them in the clear.
class FileContents {
  public:
    FileContents(std::unique_ptr<char[]> data, std::size_t size, std::size_t capacity,
                 const FileIdentity& identity) noexcept
        : m_data(std::move(data)), m_size(size), m_capacity(capacity), m_identity(identity) {}
    FileContents(FileContents&& other) noexcept = default;
    FileContents& operator=(FileContents&& other) noexcept;
    ~FileContents();

    std::string_view view() const noexcept { return {m_data.get(), m_size}; }
    // The file as it was when it was opened for this read.
    const FileIdentity& identity() const noexcept { return m_identity; }

  private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size;
    std::size_t m_capacity;
    FileIdentity m_identity;
};

// ReadWholeFile without the copy into a string: the file is read straight into memory sized
// from its length, which nothing clears first. Throws as ReadWholeFile does.
FileContents ReadFileContents(const std::string& path, std::uint64_t limit = kMaxInputFileSize);

// WriteFileAtomically for bytes that are made in pieces: each piece goes to the temporary file
// as soon as it is made, and the disk starts on it at once, so the sync in Commit has little left
// to wait for. The guarantees are those of WriteFileAtomically. A writer that is destroyed before
// its Commit, or whose Write or Commit failed, removes its temporary file and leaves the target
// untouched.
class AtomicFileWriter {
  public:
    enum class Mode {
        Replace,    // the new file takes the place of the target, if there is one
        CreateNew,  // the target must not exist; one that appears meanwhile is kept, and the
                    // write fails with StoreError(AlreadyExists)
    };
    // The permissions the target has once committed.
    enum class Permissions {
        KeepExisting,  // those of the file it replaces; owner-only for a new file
        OwnerOnly,     // owner-only always, for files that carry secrets in clear
    };

    // Creates the temporary file beside the target. Throws StoreError(WriteFailed), or
    // StoreError(AlreadyExists) for a new file whose target exists.
    explicit AtomicFileWriter(const std::string& path, Mode mode = Mode::Replace,
                              Permissions permissions = Permissions::KeepExisting);
    AtomicFileWriter(const std::string& path, Permissions permissions)
        : AtomicFileWriter(path, Mode::Replace, permissions) {}
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Appends `bytes` to the temporary file. Throws StoreError(WriteFailed).
    void Write(std::string_view bytes);
    // Syncs the temporary file and puts it in place of the target. Returns the identity of the
    // file now in place. Throws StoreError(WriteFailed), or StoreError(AlreadyExists) (see Mode).
    FileIdentity Commit();

    // The file a save of `path` replaces: the path itself, or the file a link there leads to.
    static std::string TargetOf(const std::string& path);

    // Removes the temporary files that saves of `path` left behind when they were killed before
    // their rename: files of this user's beside the target, named as this writer names its
    // temporary files. Only for a caller that holds the file's FileLock, so no save of the file
    // is under way elsewhere. Returns how many were removed; failures are ignored (the next save
    // tries again).
    static std::size_t RemoveStaleTemporaries(const std::string& path);

    // The temporary file's name, for a library that writes only to files it opens by name. It
    // may truncate and write the file there in place of Write; once it has closed it, Commit
    // syncs and renames it as usual, and a writer that does not commit removes it.
    const std::string& temporaryPath() const noexcept { return m_temp; }

  private:
    [[noreturn]] void Fail(const std::string& detail);
    // Gives the temporary file the target's name, refusing an existing target.
    void PlaceNew();
    // Closes and removes the temporary file, if there still is one.
    void Discard() noexcept;

    std::string m_path;
    Mode m_mode;
    std::string m_target;
    std::string m_directory;
    std::string m_temp;
    int m_fd = -1;
    std::uint64_t m_written = 0;
};

}  // namespace quillock
