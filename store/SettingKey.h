// SPDX-License-Identifier: GPL-3.0-or-later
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

// The password generator's last choice, which the dialog and `quillock-cli generate` both start
// from: the character groups (1 chosen, 0 not) and the total length. The text a password must
// contain is part of a password and is never kept.
inline constexpr SettingKey kGeneratorLowerCaseSetting{"Generator", "LowerCase", "1"};
inline constexpr SettingKey kGeneratorUpperCaseSetting{"Generator", "UpperCase", "1"};
inline constexpr SettingKey kGeneratorDigitsSetting{"Generator", "Digits", "1"};
inline constexpr SettingKey kGeneratorSpecialSetting{"Generator", "Special", "0"};
inline constexpr SettingKey kGeneratorSpaceSetting{"Generator", "Space", "0"};
inline constexpr SettingKey kGeneratorLengthSetting{"Generator", "Length", "8"};

// Every entry shared by the window and the companion.
inline constexpr std::array<SettingKey, 8> kSharedSettings{
    kFieldKeySetting,           kCodePageSetting,        kGeneratorLowerCaseSetting,
    kGeneratorUpperCaseSetting, kGeneratorDigitsSetting, kGeneratorSpecialSetting,
    kGeneratorSpaceSetting,     kGeneratorLengthSetting};

}  // namespace quillock
