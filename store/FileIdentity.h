// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillock {

// What tells one state of a file on disk from another: which file the path leads to (device and
// inode; a save puts a new inode in place) and its size and modification time. A program that
// keeps a file open compares the identity it read or wrote with the one on disk before it saves,
// to notice a change that someone else made meanwhile.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    static FileIdentity Of(const struct stat& st) noexcept {
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec),
                static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    }

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` leads to (links followed); nullopt when there is none or it
// cannot be looked at.
std::optional<FileIdentity> ReadFileIdentity(const std::string& path);

}  // namespace quillock
