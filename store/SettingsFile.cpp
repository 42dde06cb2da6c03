// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <thread>

#include "store/AtomicFile.h"
#include "store/StoreError.h"

#include "store/AtomicFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the UTF-8 sequence at `pos` and advances past it; -1 (advancing one byte) for a byte
// that does not start a well-formed sequence.
long DecodeAt(std::string_view s, std::size_t& pos) noexcept {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t c = b0;
    char32_t min = 0;
    if (b0 >= 0x80) {
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07, min = 0x10000;
        } else {
            ++pos;
            return -1;
        }
        if (s.size() - pos <= static_cast<std::size_t>(extra)) {
            ++pos;
            return -1;
        }
        for (int i = 1; i <= extra; ++i) {
            const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
            if ((b & 0xC0) != 0x80) {
                ++pos;
                return -1;
            }
            c = (c << 6) | (b & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            ++pos;
            return -1;
        }
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(c);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text as the window reads it: a byte order mark at the start is dropped, and every byte
// that is not part of well-formed UTF-8 becomes U+FFFD. Afterwards the text is valid UTF-8.
std::string Sanitised(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        const long c = DecodeAt(bytes, pos);
        if (c < 0)
            AppendUtf8(text, kReplacement);
        else
            text.append(bytes, start, pos - start);
    }
    return text;
}

// White space as the window trims it: ASCII blanks and line breaks, NEL, and Unicode's space,
// line and paragraph separators.
bool IsSpace(char32_t c) noexcept {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Trims white space from both ends of valid UTF-8 text.
std::string_view Trimmed(std::string_view text) noexcept {
    while (!text.empty()) {
        std::size_t pos = 0;
        const long c = DecodeAt(text, pos);
        if (c < 0 || !IsSpace(static_cast<char32_t>(c)))
            break;
        text.remove_prefix(pos);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t pos = start;
        const long c = DecodeAt(text, pos);
        if (c < 0 || !IsSpace(static_cast<char32_t>(c)))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::string UnescapedValue(std::string_view text) {
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            value += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else {
            value += text[i];
        }
    }
    return value;
}

std::string KeyOf(std::string_view section, std::string_view name) {
    std::string key;
    if (!section.empty()) {
        key = section;
        key += '/';
    }
    key += name;
    return key;
}

// A value as the window writes it: backslashes and line breaks escaped, and in double quotes when
// blanks at its ends or a leading quote would otherwise be lost.
std::string EscapedValue(std::string_view value) {
    std::string text;
    for (char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (!text.empty() && (blank(text.front()) || blank(text.back()) || text.front() == '"'))
        text = '"' + text + '"';
    return text;
}

// The lock file the window's settings take while they write (Qt's lock file protocol: made with
// O_EXCL, holding the owner's process id, name and host; one older than 30 seconds is stale).
class SettingsLock {
  public:
    explicit SettingsLock(std::string path) : m_path(std::move(path)) {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(2);
        for (;;) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                char host[256] = {};
                ::gethostname(host, sizeof host - 1);
                const std::string owner =
                    std::to_string(::getpid()) + "\nquillock-cli\n" + host + "\n";
                const bool written =
                    ::write(fd, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
                ::close(fd);
                if (!written) {
                    ::unlink(m_path.c_str());
                    throw StoreError(StoreError::Code::WriteFailed, m_path,
                                     "cannot write the lock");
                }
                return;
            }
            if (errno != EEXIST)
                throw StoreError(StoreError::Code::WriteFailed, m_path, std::strerror(errno));
            std::error_code error;
            const auto written = std::filesystem::last_write_time(m_path, error);
            if (!error && std::filesystem::file_time_type::clock::now() - written > seconds(30)) {
                // Left behind by a program that ended while it held it.
                ::unlink(m_path.c_str());
                continue;
            }
            if (steady_clock::now() >= deadline)
                throw StoreError(StoreError::Code::Locked, m_path, "another program is writing it");
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock() { ::unlink(m_path.c_str()); }

  private:
    std::string m_path;
};

}  // namespace

std::filesystem::path SettingsFile::DefaultPath() {
    std::filesystem::path base;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/") / ".config";
    }
    return base / "Brinvale" / "Quillock.conf";
}

SettingsFile SettingsFile::Load(const std::filesystem::path& path) {
    // Read as any outside input is: a regular file only, opened without blocking, and no larger
    // than the limit, checked on the opened file before a byte is read.
    try {
        const FileContents bytes = ReadFileContents(path.string(), kMaxFileSize);
        return Parse(bytes.view(), path);
    } catch (const StoreError&) {
        SettingsFile empty;
        empty.m_path = path;
        return empty;
    }
}

std::optional<std::string> SettingsFile::Unusable(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    // A link is followed: only what it leads to matters. One that leads nowhere is refused too,
    // since writing would create a file wherever it points.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
        return std::string("it is a link to a file that does not exist");
    if (!S_ISREG(st.st_mode))
        return std::string("it is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        return std::string("it is larger than 1 MiB");
    return std::nullopt;
}

SettingsFile SettingsFile::Parse(std::string_view bytes, std::filesystem::path path) {
    SettingsFile file;
    file.m_path = std::move(path);
    const std::string text = Sanitised(bytes);
    std::string section;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string_view line =
            Trimmed(std::string_view(text).substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = Trimmed(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;  // not a setting; a damaged line costs only itself
        const std::string_view name = Trimmed(line.substr(0, equals));
        if (name.empty())
            continue;
        // try_emplace keeps the first of two equal entries.
        file.m_values.try_emplace(KeyOf(section, name), UnescapedValue(line.substr(equals + 1)));
    }
    return file;
}

std::optional<std::string> SettingsFile::Value(std::string_view section,
                                               std::string_view name) const {
    const auto it = m_values.find(KeyOf(section, name));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string SettingsFile::Value(const SettingKey& key) const {
    std::optional<std::string> value = Value(key.section, key.name);
    if (!value || value->empty())
        return std::string(key.defaultValue);
    return std::move(*value);
}

void SettingsFile::Update(const std::filesystem::path& path,
                          const std::vector<std::pair<SettingKey, std::string>>& entries) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const SettingsLock lock(path.string() + ".lock");

    std::string old;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        old = ReadWholeFile(path.string(), std::uint64_t{1} << 20);

    // The lines of the file, and where each section's last setting line is.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < old.size();) {
        std::size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        lines.emplace_back(old, start, end - start);
        start = end + 1;
    }
    std::vector<bool> done(entries.size(), false);
    std::map<std::string, std::size_t, std::less<>> sectionEnd;  // the line after its last entry
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string sanitised = Sanitised(lines[i]);
        const std::string_view line = Trimmed(sanitised);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = Trimmed(line.substr(1, line.size() - 2));
            sectionEnd.try_emplace(section, i + 1);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = Trimmed(line.substr(0, equals));
        sectionEnd[section] = i + 1;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const SettingKey& key = entries[e].first;
            if (!done[e] && key.section == section && key.name == name) {
                lines[i] = std::string(name) + "=" + EscapedValue(entries[e].second);
                done[e] = true;
            }
        }
    }
    // What is still missing goes after the last entry of its section.
    std::vector<std::pair<std::size_t, std::string>> inserts;
    std::map<std::string, std::string, std::less<>> newSections;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (done[e])
            continue;
        const SettingKey& key = entries[e].first;
        const std::string line = std::string(key.name) + "=" + EscapedValue(entries[e].second);
        const auto found = sectionEnd.find(key.section);
        if (found != sectionEnd.end())
            inserts.emplace_back(found->second, line);
        else
            newSections[std::string(key.section)] += line + "\n";
    }
    // From the end of the file up, so the places found above stay right; entries for one place
    // go in together, in the order given.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < inserts.size();) {
        std::size_t j = i;
        while (j < inserts.size() && inserts[j].first == inserts[i].first)
            ++j;
        std::vector<std::string> block;
        for (std::size_t k = i; k < j; ++k)
            block.push_back(inserts[k].second);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(inserts[i].first), block.begin(),
                     block.end());
        i = j;
    }

    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    for (const auto& [name, body] : newSections) {
        if (!text.empty() && !text.ends_with("\n\n"))
            text += "\n";
        text += "[" + name + "]\n" + body;
    }
    WriteFileAtomically(path.string(), text);
}

}  // namespace quillock
