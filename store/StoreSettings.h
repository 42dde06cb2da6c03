// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/SettingsFile.h"

namespace quillock {

// What password files are read and written with, as the shared settings give it: the cipher
// under the field key (Store/FieldKey) and the code page of the texts (Store/CodePage, a Windows
// code page number). Missing or empty entries take their defaults.
class StoreSettings {
  public:
    // The defaults: the built-in field key and code page 1252.
    StoreSettings();
    // The settings of `file`. Throws std::invalid_argument, with a message naming the entry and
    // the file, when the field key is longer than 72 bytes, or when the code page is not a
    // number or one this system cannot convert byte by byte.
    explicit StoreSettings(const SettingsFile& file);

    const std::string& fieldKey() const noexcept { return m_fieldKey; }
    unsigned codePageNumber() const noexcept { return m_codePageNumber; }
    const FieldCipher& cipher() const noexcept { return m_cipher; }
    const CodePage& codePage() const noexcept { return m_codePage; }

    // A code page number as the setting holds it: decimal digits, 1 to 65535; 0 for anything
    // else.
    static unsigned ParseCodePageNumber(std::string_view text) noexcept;

  private:
    std::string m_fieldKey;
    unsigned m_codePageNumber;
    FieldCipher m_cipher;
    CodePage m_codePage;
};

}  // namespace quillock
