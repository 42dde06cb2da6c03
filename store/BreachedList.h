// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillock {

// A local copy of the public list of breached passwords: one line per password that appeared in
// a breach, "SHA1HEX:COUNT", ordered by hash (the "ordered by hash" download, tens of gigabytes).
// A password is looked up by binary search on the file itself, a few dozen reads of a few
// hundred bytes each: nothing is loaded, scanned or sent anywhere.
class BreachedList {
  public:
    using Digest = std::array<unsigned char, 20>;

    // Opens the list and checks that its first, middle and last lines are hash lines in order.
    // Throws StoreError (OpenFailed, NotAFile) when the file cannot be read, and
    // std::invalid_argument with a message for the user when it is not such a list.
    explicit BreachedList(std::string path);
    BreachedList(const BreachedList&) = delete;
    BreachedList& operator=(const BreachedList&) = delete;
    ~BreachedList();

    const std::string& path() const noexcept { return m_path; }

    // How often the password (UTF-8, as the list hashes it) was seen in breaches; 0 when it is
    // not listed. Throws StoreError when the file can no longer be read.
    std::uint64_t Count(std::string_view password) const;
    // The same for a SHA-1 digest.
    std::uint64_t CountFor(const Digest& digest) const;

    // The SHA-1 digest of `text`.
    static Digest Sha1(std::string_view text);

  private:
    // A line read from the list: its start, the offset just past its line break, and its text.
    struct Line {
        std::uint64_t start = 0;
        std::uint64_t next = 0;
        std::string text;
    };
    // The first line that starts at or after `offset`; `next` is the file size when none does.
    Line LineFrom(std::uint64_t offset) const;
    // Fills `hash` with the 40 upper-case hex digits a line starts with; false when it does not.
    static bool HashOf(std::string_view line, std::array<char, 40>& hash) noexcept;
    // Compares every line starting in [low, high) (`low` starts one) with one read; nothing
    // when a line runs past what that read holds.
    std::optional<std::uint64_t> ScanWindow(std::uint64_t low, std::uint64_t high,
                                            const std::array<char, 40>& wanted) const;
    static std::uint64_t CountOf(std::string_view digits) noexcept;
    [[noreturn]] void NotAList() const;

    std::string m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

}  // namespace quillock
