// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

namespace quillock {

// The advisory lock that every writer of a password file holds from reading the file to the
// rename of its save, so two writers never both read the old content and the later save drops
// the earlier one's changes. The window holds it for as long as a file is open; the companion
// for the run of a command that changes a file. Readers that write nothing take no lock: a save
// replaces the file in one rename, so they see the old or the new content whole.
//
// The lock is taken (flock) on a hidden file beside the password file, ".<name>.lock", not on
// the password file itself: a save puts a new file in place, and a lock on the old one would not
// stop a writer that opened the new one. A link at the password file's path is followed, so every
// name of one file shares one lock; the lock file itself is never a link (O_NOFOLLOW), and must be
// a regular file of this user's, readable by the owner only.
//
// The holder writes who it is into the lock file ("Quillock 1234"), so a writer that gives up can
// name it. The holder removes the lock file when it lets go, while it still holds the lock; a
// writer that was waiting on the removed file then finds, once it has the lock, that the file it
// locked is no longer the one at the path, and starts again on the new one. So at any time at most
// one writer holds the lock of the file that is at the path.
class FileLock {
  public:
    static constexpr std::chrono::milliseconds kDefaultWait{3000};

    // Takes the lock of the file `path` names (which need not exist yet), waiting up to `wait`
    // while another holder keeps it. Throws StoreError(Locked) naming the file and, where it can
    // be read, the holder, when the wait ends with the lock still held elsewhere;
    // StoreError(WriteFailed) when the lock file cannot be made or opened, or is a link, not a
    // regular file, or not this user's.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kDefaultWait);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Lets go of the lock early, removing the lock file; nothing happens when it is not held.
    void Release() noexcept;
    bool Held() const noexcept { return m_fd >= 0; }
    // The file locked, as given.
    const std::string& path() const noexcept { return m_path; }

    // The lock file for `path`: ".<name>.lock" in the directory of the file a link there leads to.
    static std::string LockPathOf(const std::string& path);

    // The name this process gives as a holder ("Quillock" for the window, "quillock-cli" for
    // the companion); set once at start-up.
    static void SetHolderName(const std::string& name);

  private:
    // Opens the lock file and checks that it is safe to lock; -1 never, it throws instead.
    int OpenLockFile(const std::string& lockPath) const;
    // Whether the descriptor still is the file at the lock path (not removed by a holder that
    // let go meanwhile).
    static bool StillAtPath(int fd, const std::string& lockPath);
    // Who holds the lock file open at `fd`, as its holder wrote it; empty when unknown.
    static std::string HolderOf(int fd);
    void WriteHolder() const noexcept;

    std::string m_path;
    std::string m_lockPath;
    int m_fd = -1;
};

}  // namespace quillock
