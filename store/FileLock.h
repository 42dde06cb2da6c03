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
// stop a writer that opened the new one. The lock file is never removed, since a writer waiting on
// a removed one would hold a lock that nobody else sees. A link is followed, so every name of one
// file shares one lock.
class FileLock {
  public:
    static constexpr std::chrono::milliseconds kDefaultWait{3000};

    // Takes the lock of the file `path` names (which need not exist yet), waiting up to `wait`
    // while another holder keeps it. Throws StoreError(Locked) naming the file when the wait ends
    // with the lock still held elsewhere, StoreError(WriteFailed) when the lock file cannot be
    // made or opened.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kDefaultWait);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Lets go of the lock early; nothing happens when it is not held.
    void Release() noexcept;
    bool Held() const noexcept { return m_fd >= 0; }
    // The file locked, as given.
    const std::string& path() const noexcept { return m_path; }

    // The lock file for `path`: ".<name>.lock" in the directory of the file a link there leads to.
    static std::string LockPathOf(const std::string& path);

  private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace quillock
