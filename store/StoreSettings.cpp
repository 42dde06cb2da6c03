// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreSettings.h"

#include <charconv>
#include <stdexcept>

namespace quillock {
namespace {

[[noreturn]] void Refuse(const SettingKey& key, const SettingsFile& file,
                         const std::string& problem) {
    std::string where = "the setting " + key.Path();
    if (!file.path().empty())
        where += " in " + file.path().string();
    throw std::invalid_argument(where + ": " + problem);
}

std::string KeyOf(const SettingsFile& file) {
    std::string key = file.Value(kFieldKeySetting);
    // The key's length is checked against Blowfish::kMaxKeySize here, before the constructor
    // builds m_cipher from it.
    if (key.size() > Blowfish::kMaxKeySize) {
        Refuse(kFieldKeySetting, file,
               "the field key must have 1 to " + std::to_string(Blowfish::kMaxKeySize) +
                   " bytes, not " + std::to_string(key.size()));
    }
    return key;
}

unsigned CodePageNumberOf(const SettingsFile& file) {
    const std::string text = file.Value(kCodePageSetting);
    const unsigned number = StoreSettings::ParseCodePageNumber(text);
    // ParseCodePageNumber turns every malformed text into 0, so "abc", "" and "0" all end here,
    // with the text quoted.
    if (number == 0)
        Refuse(kCodePageSetting, file, "\"" + text + "\" is not a Windows code page number");
    return number;
}

CodePage CodePageOf(unsigned number, const SettingsFile& file) {
    try {
        return CodePage::FromWindowsNumber(number);
    } catch (const std::invalid_argument& e) {
        Refuse(kCodePageSetting, file, e.what());
    }
}

}  // namespace

StoreSettings::StoreSettings() : StoreSettings(SettingsFile()) {}

// Members are built in their declaration order. m_cipher reads m_fieldKey and m_codePage reads
// m_codePageNumber, and both are declared before them; reordering the header's fields would hand
// them unbuilt values.
StoreSettings::StoreSettings(const SettingsFile& file)
    : m_fieldKey(KeyOf(file)),
      m_codePageNumber(CodePageNumberOf(file)),
      m_cipher(m_fieldKey),
      m_codePage(CodePageOf(m_codePageNumber, file)) {}

unsigned StoreSettings::ParseCodePageNumber(std::string_view text) noexcept {
    unsigned number = 0;
    // from_chars takes plain decimal digits only, with no sign or blanks, and the whole text must
    // be used. "1252" gives 1252, while "1252 ", "+1252", "70000" and "" give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number > 65535)
        return 0;
    return number;
}

}  // namespace quillock
