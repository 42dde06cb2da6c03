#include "store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "store/AtomicFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// How often a waiting writer looks again: short against the wait, long against a save of a
// small file.
constexpr std::chrono::milliseconds kRetryInterval{20};

}  // namespace

std::string FileLock::LockPathOf(const std::string& path) {
    const std::string target = AtomicFileWriter::TargetOf(path);
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return "." + target + ".lock";
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path) {
    if (path.empty())
        throw StoreError(StoreError::Code::WriteFailed, path, "no file name");
    const std::string lockPath = LockPathOf(path);
    m_fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (m_fd < 0) {
        throw StoreError(StoreError::Code::WriteFailed, path,
                         "cannot open its lock file \"" + lockPath + "\": " + std::strerror(errno));
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            Release();
            throw StoreError(StoreError::Code::WriteFailed, path,
                             "cannot lock it: " + std::string(std::strerror(error)));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Release();
            throw StoreError(StoreError::Code::Locked, path,
                             "another Quillock window or command is changing it; try again when "
                             "it is done");
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

FileLock::FileLock(FileLock&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() noexcept {
    // Closing the only descriptor of the lock file lets go of the lock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace quillock
