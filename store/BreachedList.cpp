// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BreachedList.h"

#include <fcntl.h>
#include <nettle/sha1.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {

namespace {

// A line of the list is about 50 bytes; one read of this size holds the rest of the line a
// probe lands in and the whole line after it.
constexpr std::size_t kProbeBytes = 256;
// No line of a hash list comes near this; a file with longer ones is something else.
constexpr std::size_t kMaxLine = 4096;
// Once the lines in question fit in this many bytes, one read takes them all and they are
// compared in order, instead of a dozen more probes of a read each.
constexpr std::uint64_t kScanWindow = 4096;

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

BreachedList::BreachedList(std::string path) : m_path(std::move(path)) {
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        throw StoreError(StoreError::Code::OpenFailed, m_path, std::strerror(errno));
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw StoreError(StoreError::Code::NotAFile, m_path, "");
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    try {
        // A list ordered by count, or any other file, would make the search miss silently.
        std::array<char, 40> first{}, middle{}, last{};
        const Line head = LineFrom(0);
        if (!HashOf(head.text, first))
            NotAList();
        const Line centre = LineFrom(m_size / 2);
        const Line tail = LineFrom(m_size > kMaxLine ? m_size - kMaxLine : 0);
        // The last whole line: walk on from a point near the end.
        Line end = tail;
        while (end.next < m_size) {
            const Line following = LineFrom(end.next);
            if (following.text.empty() && following.next >= m_size)
                break;
            end = following;
        }
        if (centre.start < m_size && !HashOf(centre.text, middle))
            NotAList();
        if (!HashOf(end.text, last))
            NotAList();
        if ((centre.start < m_size && (middle < first || last < middle)) || last < first)
            throw std::invalid_argument("\"" + m_path +
                                        "\" is not ordered by hash; download the list of "
                                        "breached passwords in its order by hash.");
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

BreachedList::~BreachedList() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void BreachedList::NotAList() const {
    throw std::invalid_argument("\"" + m_path +
                                "\" is not a list of breached password hashes (lines of 40 hex "
                                "digits, a colon and a count).");
}

BreachedList::Line BreachedList::LineFrom(std::uint64_t offset) const {
    Line line;
    // A line starts at the file's start or after a line break: look from the byte before.
    std::uint64_t at = offset == 0 ? 0 : offset - 1;
    bool atStart = offset == 0;
    std::string buffer;
    char chunk[kProbeBytes];
    while (at < m_size) {
        const ssize_t got = ::pread(m_fd, chunk, sizeof chunk, static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StoreError(StoreError::Code::OpenFailed, m_path, std::strerror(errno));
        }
        if (got == 0)
            break;  // the file shrank meanwhile
        std::string_view data(chunk, static_cast<std::size_t>(got));
        const std::uint64_t chunkStart = at;
        at += static_cast<std::uint64_t>(got);
        if (!atStart) {
            // The rest of the line the offset falls in; the line wanted follows in the same read.
            const std::size_t newline = data.find('\n');
            if (newline == std::string_view::npos) {
                if (at - offset > kMaxLine)
                    NotAList();
                continue;
            }
            data.remove_prefix(newline + 1);
            atStart = true;
            line.start = chunkStart + newline + 1;
        }
        const std::size_t newline = data.find('\n');
        buffer.append(data.substr(0, newline));
        if (newline != std::string_view::npos) {
            line.next = line.start + buffer.size() + 1;
            if (!buffer.empty() && buffer.back() == '\r')
                buffer.pop_back();
            line.text = std::move(buffer);
            return line;
        }
        if (buffer.size() > kMaxLine)
            NotAList();
    }
    if (!atStart)
        line.start = m_size;
    if (!buffer.empty() && buffer.back() == '\r')
        buffer.pop_back();
    line.text = std::move(buffer);
    line.next = m_size;
    return line;
}

std::uint64_t BreachedList::CountOf(std::string_view digits) noexcept {
    // A listed hash without a readable count still counts as breached once.
    std::uint64_t count = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), count);
    return count == 0 ? 1 : count;
}

std::optional<std::uint64_t> BreachedList::ScanWindow(std::uint64_t low, std::uint64_t high,
                                                      const std::array<char, 40>& wanted) const {
    std::array<char, kScanWindow + kProbeBytes> buffer;
    const std::uint64_t end = std::min<std::uint64_t>(m_size, high + kProbeBytes);
    const auto size = static_cast<std::size_t>(end - low);
    ssize_t got = 0;
    do
        got = ::pread(m_fd, buffer.data(), size, static_cast<off_t>(low));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw StoreError(StoreError::Code::OpenFailed, m_path, std::strerror(errno));
    const std::string_view data(buffer.data(), static_cast<std::size_t>(got));
    std::array<char, 40> hash{};
    std::size_t start = 0;
    // `low` starts a line; every line starting before `high` is compared, in order.
    while (low + start < high) {
        const std::size_t newline = data.find('\n', start);
        if (newline == std::string_view::npos)
            return std::nullopt;  // a line longer than the read: the probes take it from here
        std::string_view line = data.substr(start, newline - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!HashOf(line, hash))
            NotAList();
        if (hash == wanted)
            return CountOf(line.size() > hash.size() ? line.substr(hash.size() + 1)
                                                     : std::string_view());
        if (wanted < hash)
            return 0;
        start = newline + 1;
    }
    return 0;
}

bool BreachedList::HashOf(std::string_view line, std::array<char, 40>& hash) noexcept {
    if (line.size() < hash.size() || (line.size() > hash.size() && line[hash.size()] != ':'))
        return false;
    for (std::size_t i = 0; i < hash.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
        hash[i] = c;
    }
    return true;
}

BreachedList::Digest BreachedList::Sha1(std::string_view text) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    Digest digest{};
    sha1_digest(&context, digest.size(), digest.data());
    // The context holds the last block of the password.
    WipeBytes(&context, sizeof context);
    return digest;
}

std::uint64_t BreachedList::Count(std::string_view password) const {
    Digest digest = Sha1(password);
    const std::uint64_t count = CountFor(digest);
    WipeBytes(digest.data(), digest.size());
    return count;
}

std::uint64_t BreachedList::CountFor(const Digest& digest) const {
    std::array<char, 40> wanted{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        wanted[2 * i] = kHexDigits[digest[i] >> 4];
        wanted[2 * i + 1] = kHexDigits[digest[i] & 15];
    }
    // Lines starting in [low, high) are still in question; `low` is always a line start.
    std::uint64_t low = 0;
    std::uint64_t high = m_size;
    std::uint64_t found = 0;
    std::array<char, 40> hash{};
    while (low < high) {
        if (high - low <= kScanWindow) {
            if (const auto counted = ScanWindow(low, high, wanted)) {
                found = *counted;
                break;
            }
        }
        const std::uint64_t middle = low + (high - low) / 2;
        const Line line = LineFrom(middle);
        if (line.start >= high) {
            high = middle;
            continue;
        }
        if (!HashOf(line.text, hash))
            NotAList();
        if (hash < wanted) {
            low = line.next;
        } else if (wanted < hash) {
            high = middle;
        } else {
            const std::string_view text = line.text;
            const std::string_view digits =
                text.size() > hash.size() ? text.substr(hash.size() + 1) : std::string_view();
            found = CountOf(digits);
            break;
        }
    }
    WipeBytes(wanted.data(), wanted.size());
    return found;
}

}  // namespace quillock
