// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "store/AtomicFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// How often a waiting writer looks again: short against the wait, long against a save of a
// small file.
constexpr std::chrono::milliseconds kRetryInterval{20};
// The most of a holder's note that is read back: a name and a process number.
constexpr std::size_t kMaxHolderText = 64;

std::mutex g_holderMutex;
std::string g_holderName = "Quillock";

std::string HolderName() {
    const std::lock_guard<std::mutex> guard(g_holderMutex);
    return g_holderName;
}

}  // namespace

void FileLock::SetHolderName(const std::string& name) {
    const std::lock_guard<std::mutex> guard(g_holderMutex);
    g_holderName = name;
}

std::string FileLock::LockPathOf(const std::string& path) {
    const std::string target = AtomicFileWriter::TargetOf(path);
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos)
        return "." + target + ".lock";
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

int FileLock::OpenLockFile(const std::string& lockPath) const {
    // Never through a link: one planted at the lock's name would have us create or lock a file
    // of someone else's choosing. O_NONBLOCK keeps a pipe planted there from holding us up.
    const int fd = ::open(lockPath.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        const std::string why = error == ELOOP ? "it is a symbolic link" : std::strerror(error);
        throw StoreError(StoreError::Code::WriteFailed, m_path,
                         "cannot open its lock file \"" + lockPath + "\": " + why);
    }
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "it is not a regular file";
    else if (st.st_uid != ::geteuid())
        problem = "it belongs to another user";
    if (!problem.empty()) {
        ::close(fd);
        throw StoreError(StoreError::Code::WriteFailed, m_path,
                         "cannot use its lock file \"" + lockPath + "\": " + problem);
    }
    // A lock file left by an older version may be readable by others; it names a process only,
    // but there is no reason for anyone else to read it.
    if ((st.st_mode & 077) != 0)
        (void)::fchmod(fd, 0600);
    return fd;
}

bool FileLock::StillAtPath(int fd, const std::string& lockPath) {
    struct stat held {};
    struct stat there {};
    return ::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

std::string FileLock::HolderOf(int fd) {
    char buffer[kMaxHolderText];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    if (got <= 0)
        return {};
    // Only a name and a number are expected; anything else is not shown.
    std::string text(buffer, static_cast<std::size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const auto space = text.rfind(' ');
    if (space == std::string::npos || space == 0 || space + 1 == text.size())
        return {};
    for (const char c : text) {
        if (!std::isprint(static_cast<unsigned char>(c)))
            return {};
    }
    for (std::size_t i = space + 1; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return {};
    }
    return text.substr(0, space) + " (process " + text.substr(space + 1) + ")";
}

void FileLock::WriteHolder() const noexcept {
    const std::string note = HolderName() + " " + std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_fd, 0) == 0)
        (void)::pwrite(m_fd, note.data(), note.size(), 0);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path) {
    if (path.empty())
        throw StoreError(StoreError::Code::WriteFailed, path, "no file name");
    m_lockPath = LockPathOf(path);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int fd = OpenLockFile(m_lockPath);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have removed the file we locked as it let go; a lock on a
            // file no longer at the path keeps out nobody, so start again on the one there now.
            if (StillAtPath(fd, m_lockPath))
                break;
            ::close(fd);
            fd = OpenLockFile(m_lockPath);
            continue;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            throw StoreError(StoreError::Code::WriteFailed, path,
                             "cannot lock it: " + std::string(std::strerror(error)));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string holder = HolderOf(fd);
            ::close(fd);
            throw StoreError(StoreError::Code::Locked, path,
                             (holder.empty() ? std::string("another Quillock window or command")
                                             : "held by " + holder) +
                                 " is changing it; try again when it is done");
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    m_fd = fd;
    WriteHolder();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_lockPath(std::move(other.m_lockPath)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        m_lockPath = std::move(other.m_lockPath);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() noexcept {
    if (m_fd < 0)
        return;
    // Removed while still held, and only when it is still ours at the path: a writer waiting on
    // it sees it gone once it gets the lock and moves on to a new one (see the constructor).
    if (StillAtPath(m_fd, m_lockPath))
        ::unlink(m_lockPath.c_str());
    // Closing the only descriptor of the lock file lets go of the lock.
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace quillock
