#include "store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

}  // namespace

FileContents ReadFileContents(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(errno));
    if (S_ISDIR(st.st_mode))
        throw StoreError(StoreError::Code::OpenFailed, path, ErrnoText(EISDIR));
    // Room for the length the file has now and one byte more, so the read that meets the end
    // needs no more room. The file is read to its end whatever its length was, so one that grows
    // meanwhile, or one without a known length, gets more room as it goes.
    std::size_t capacity = 65536;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<std::size_t>(st.st_size) + 1;
    std::unique_ptr<char[]> data(new char[capacity]);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            std::unique_ptr<char[]> larger(new char[2 * capacity]);
            std::memcpy(larger.get(), data.get(), size);
            data = std::move(larger);
            capacity *= 2;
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
    return FileContents(std::move(data), size);
}

std::string ReadWholeFile(const std::string& path) {
    return std::string(ReadFileContents(path).view());
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, Permissions permissions)
    : m_path(path), m_target(path) {
    if (path.empty())
        Fail("no file name");

    // Replace what a link points at, not the link itself.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            m_target = resolved;
    }
    if (::stat(m_target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            Fail("it is not a regular file");
        if (permissions == Permissions::KeepExisting)
            mode = st.st_mode & 07777;
    }

    m_directory = DirectoryOf(m_target);
    const std::string base = m_target.substr(m_target.find_last_of('/') + 1);
    std::string temp = m_directory + "/." + base + ".XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        Fail("cannot create a file in \"" + m_directory + "\": " + ErrnoText(errno));
    m_temp = std::move(temp);
    if (::fchmod(m_fd, mode) != 0)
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

void AtomicFileWriter::Commit() {
    if (m_fd < 0)
        Fail("the file is no longer open");
    if (::fsync(m_fd) != 0)
        Fail(ErrnoText(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail(ErrnoText(errno));
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(ErrnoText(errno));
    m_temp.clear();

    // Make the rename itself durable. The new file is complete and in place already, so a
    // directory that cannot be synced is not a failed save.
    FileDescriptor dir(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace quillock
