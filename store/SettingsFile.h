// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/SettingKey.h"

namespace quillock {

// Reads the settings file the window writes, ~/.config/Brinvale/Quillock.conf, so the companion
// sees the same settings without Qt. The file is INI text in UTF-8: "[Section]" lines, then
// "Name=value" lines; lines starting with ';' or '#' are comments. Blanks around lines, names
// and values are dropped. A value in double quotes keeps its blanks; in a value, \\, \n and \r
// stand for a backslash, a line feed and a carriage return, and any other backslash is itself.
// When a name appears twice in a section, the first counts. Names are case-sensitive.
class SettingsFile {
  public:
    // A file with no entries: every setting reads as its default.
    SettingsFile() = default;

    // Where the window keeps its settings: Brinvale/Quillock.conf in $XDG_CONFIG_HOME, or in
    // ~/.config when that is unset, empty or not an absolute path.
    static std::filesystem::path DefaultPath();

    // The largest settings file that is read: a real one is a few KiB.
    static constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 20;

    // Reads the file at `path`. A file that is missing, cannot be read, is not a regular file (a
    // pipe would block, a device never end) or is larger than kMaxFileSize has no entries; a
    // damaged line is skipped and costs only itself. Never throws for what the file holds.
    static SettingsFile Load(const std::filesystem::path& path);
    // Why the settings file at `path` must be neither read nor written over: something other
    // than a regular file at the path or at the end of a link there, or a file larger than
    // kMaxFileSize. Nothing when the path is fine or holds no file yet.
    static std::optional<std::string> Unusable(const std::filesystem::path& path);
    // The entries of settings text; `path` only names where it came from.
    static SettingsFile Parse(std::string_view text, std::filesystem::path path = {});

    // Sets `entries` in the settings file at `path`, keeping every other line as it is: a value
    // already there is replaced in its place, a missing one is added at the end of its section,
    // or in a new section at the end of the file. The file is replaced in one rename, so the
    // window never reads half of it, and it is written under the lock file the window's settings
    // take (the file's name followed by ".lock"), so neither program loses the other's change.
    // A new file is readable by its owner only. Throws StoreError (Locked when the window keeps
    // the lock for more than two seconds, WriteFailed or NotAFile otherwise).
    static void Update(const std::filesystem::path& path,
                       const std::vector<std::pair<SettingKey, std::string>>& entries);

    // The path the settings were read from (empty for text parsed from memory).
    const std::filesystem::path& path() const noexcept { return m_path; }
    std::size_t Count() const noexcept { return m_values.size(); }

    // The value of `name` in `section` (empty for entries before the first section header);
    // nullopt when the file does not hold it.
    std::optional<std::string> Value(std::string_view section, std::string_view name) const;
    // The value of a shared setting, or its default when the entry is missing or empty.
    std::string Value(const SettingKey& key) const;

  private:
    std::filesystem::path m_path;
    // By "Section/Name".
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace quillock
