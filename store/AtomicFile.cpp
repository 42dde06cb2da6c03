#include "store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/StoreError.h"

namespace quillock {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope unless released.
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
    // Closes now and reports the error that close gives, if any.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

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

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    if (S_ISDIR(st.st_mode))
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(EISDIR));
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    auto fail = [&](const std::string& detail) {
        throw StoreError(StoreError::Code::WriteFailed, path, detail);
    };
    if (path.empty())
        fail("no file name");

    // Replace what a link points at, not the link itself.
    std::string target = path;
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            target = resolved;
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            fail("it is not a regular file");
        mode = st.st_mode & 07777;
    }

    const std::string directory = DirectoryOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1);
    std::string temp = directory + "/." + base + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot create a file in \"" + directory + "\": " + ErrnoText(errno));

    auto failAndRemove = [&](const std::string& detail) {
        ::unlink(temp.c_str());
        fail(detail);
    };
    if (::fchmod(fd.get(), mode) != 0)
        failAndRemove(ErrnoText(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            failAndRemove(ErrnoText(errno));
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd.get()) != 0)
        failAndRemove(ErrnoText(errno));
    if (const int error = fd.Close(); error != 0)
        failAndRemove(ErrnoText(error));
    if (::rename(temp.c_str(), target.c_str()) != 0)
        failAndRemove(ErrnoText(errno));

    // Make the rename itself durable. The new file is complete and in place already, so a
    // directory that cannot be synced is not a failed save.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

}  // namespace quillock
