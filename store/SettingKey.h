#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/FieldCipher.h"

namespace quillock {

// One entry of the settings file (~/.config/Brinvale/Quillock.conf) that the window and the
// companion both read: "[section]", then "name=value". A missing or empty entry means the
// default.
struct SettingKey {
    std::string_view section;
    std::string_view name;
    std::string_view defaultValue;

    // "Section/Name", as messages name the entry.
    std::string Path() const { return std::string(section) + "/" + std::string(name); }
};

// The key the texts of password files are enciphered with (1 to 72 bytes).
inline constexpr SettingKey kFieldKeySetting{"Store", "FieldKey", kDefaultFieldKey};
// The Windows code page number of the texts in password files and of imported text files.
inline constexpr SettingKey kCodePageSetting{"Store", "CodePage", "1252"};

// Every entry shared by the window and the companion.
inline constexpr std::array<SettingKey, 2> kSharedSettings{kFieldKeySetting, kCodePageSetting};

}  // namespace quillock
