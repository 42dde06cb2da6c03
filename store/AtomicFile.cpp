// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "it is a directory";
    if (S_ISFIFO(mode))
        return "it is a pipe";
    if (S_ISSOCK(mode))
        return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    return "it is not a regular file";
}

std::string MiB(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + (std::uint64_t{1} << 19)) >> 20;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

[[noreturn]] void FailTooLarge(const std::string& path, std::uint64_t limit,
                               const std::string& size) {
    throw StoreError(StoreError::Code::TooLarge, path,
                     size + "; files of up to " + MiB(limit) + " are read");
}

}  // namespace

FileContents& FileContents::operator=(FileContents&& other) noexcept {
    if (this != &other) {
        WipeBytes(m_data.get(), m_capacity);
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        m_identity = other.m_identity;
    }
    return *this;
}

FileContents::~FileContents() {
    WipeBytes(m_data.get(), m_capacity);
}

FileContents ReadFileContents(const std::string& path, std::uint64_t limit) {
    // Not blocking: opening a pipe for reading would otherwise wait for a writer, before the
    // check below could turn it down.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    // The checks look at the opened descriptor, so the file read is the file checked.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    if (!S_ISREG(st.st_mode))
        throw StoreError(StoreError::Code::NotAFile, path, KindOf(st.st_mode));
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (length > limit)
        FailTooLarge(path, limit, MiB(length));

    // Room for the length the file has now and one byte more, so the read that meets the end
    // needs no more room. The file is read to its end, so one that grows meanwhile gets more
    // room as it goes, up to one byte past the limit, which is the sign that it grew too large.
    const std::size_t most = static_cast<std::size_t>(limit) + 1;
    std::size_t capacity = static_cast<std::size_t>(length) + 1;
    std::unique_ptr<char[]> data(new char[capacity]);
    std::size_t size = 0;
    try {
        for (;;) {
            if (size == capacity) {
                if (capacity == most)
                    FailTooLarge(path, limit, "it grew past the limit while it was read");
                const std::size_t grown = capacity > most / 2 ? most : 2 * capacity;
                std::unique_ptr<char[]> larger(new char[grown]);
                std::memcpy(larger.get(), data.get(), size);
                WipeBytes(data.get(), capacity);
                data = std::move(larger);
                capacity = grown;
            }
            const ssize_t got = ::read(fd.get(), data.get() + size, capacity - size);
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
            }
            size += static_cast<std::size_t>(got);
        }
    } catch (...) {
        WipeBytes(data.get(), capacity);
        throw;
    }
    return FileContents(std::move(data), size, capacity, FileIdentity::Of(st));
}

std::string ReadWholeFile(const std::string& path, std::uint64_t limit) {
    return std::string(ReadFileContents(path, limit).view());
}

bool IsReadableByOthers(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// The name of a temporary file of a save of the file `base`: "." + base + "." and the six
// letters and digits that mkostemp puts in place of its X's.
bool IsTemporaryName(std::string_view name, std::string_view base) {
    constexpr std::size_t kRandomPart = 6;
    if (name.size() != base.size() + 2 + kRandomPart || name[0] != '.' ||
        name.substr(1, base.size()) != base || name[base.size() + 1] != '.')
        return false;
    for (const char c : name.substr(base.size() + 2)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

}  // namespace

std::size_t AtomicFileWriter::RemoveStaleTemporaries(const std::string& path) {
    const std::string target = TargetOf(path);
    const std::string directory = DirectoryOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, base))
            continue;
        // Only a regular file of ours: never a link, and nothing that someone else put there.
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string AtomicFileWriter::TargetOf(const std::string& path) {
    // Replace what a link points at, not the link itself.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            return resolved;
    }
    return path;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, Mode mode, Permissions keep)
    : m_path(path), m_mode(mode) {
    if (path.empty())
        Fail("no file name");

    // A new file never follows a link: the link itself is a file that exists.
    m_target = mode == Mode::Replace ? TargetOf(path) : path;
    mode_t permissions = S_IRUSR | S_IWUSR;
    bool exists = false;
    struct stat st {};
    if (mode == Mode::CreateNew ? ::lstat(m_target.c_str(), &st) == 0
                                : ::stat(m_target.c_str(), &st) == 0) {
        if (mode == Mode::CreateNew)
            throw StoreError(StoreError::Code::AlreadyExists, m_path, "");
        if (!S_ISREG(st.st_mode))
            Fail("it is not a regular file");
        if (keep == Permissions::KeepExisting)
            permissions = st.st_mode & 07777;
        exists = true;
    }

    m_directory = DirectoryOf(m_target);
    const std::string base = m_target.substr(m_target.find_last_of('/') + 1);
    std::string temp = m_directory + "/." + base + ".XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        Fail("cannot create a file in \"" + m_directory + "\": " + ErrnoText(errno));
    m_temp = std::move(temp);
    if (exists) {
        // The replacement belongs to the old file's owner and group where this process may say
        // so (the group, when it is one of ours; the owner only for the superuser); failing that
        // it stays ours. Before the mode, since a change of owner may clear mode bits.
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), st.st_gid);
    }
    if (::fchmod(m_fd, permissions) != 0)
        Fail(ErrnoText(errno));
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Discard() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

void AtomicFileWriter::Fail(const std::string& detail) {
    Discard();
    throw StoreError(StoreError::Code::WriteFailed, m_path, detail);
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (m_fd < 0)
        Fail("the file is no longer open");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail(ErrnoText(errno));
        }
        done += static_cast<std::size_t>(put);
    }
#if defined(SYNC_FILE_RANGE_WRITE)
    if (!bytes.empty()) {
        // Start writing these pages to the disk now, while the caller makes the next piece.
        // Only a head start for the sync in Commit, which gives the guarantee, so a failure
        // here is ignored.
        ::sync_file_range(m_fd, static_cast<off_t>(m_written), static_cast<off_t>(bytes.size()),
                          SYNC_FILE_RANGE_WRITE);
    }
#endif
    m_written += bytes.size();
}

FileIdentity AtomicFileWriter::Commit() {
    if (m_fd < 0)
        Fail("the file is no longer open");
    if (::fsync(m_fd) != 0)
        Fail(ErrnoText(errno));
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Fail(ErrnoText(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail(ErrnoText(errno));
    if (m_mode == Mode::Replace) {
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            Fail(ErrnoText(errno));
    } else {
        PlaceNew();
    }
    m_temp.clear();

    // Make the rename itself durable. The new file is complete and in place already, so a
    // directory that cannot be synced is not a failed save.
    FileDescriptor dir(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return FileIdentity::Of(st);
}

void AtomicFileWriter::PlaceNew() {
    // One step that fails when the target exists, so a file that appeared since the check in the
    // constructor is never overwritten. Where the file system cannot rename so, a hard link does
    // the same, and the temporary name is removed afterwards.
    if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        if (::link(m_temp.c_str(), m_target.c_str()) == 0) {
            ::unlink(m_temp.c_str());
            return;
        }
        error = errno;
    }
    if (error == EEXIST) {
        Discard();
        throw StoreError(StoreError::Code::AlreadyExists, m_path, "");
    }
    Fail(ErrnoText(error));
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace quillock
