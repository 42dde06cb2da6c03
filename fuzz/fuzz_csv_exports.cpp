// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as one of the comma-separated exports (the first byte chooses which:
// KeePassXC, Bitwarden, Chrome, 1Password or this program's own); see ForeignImportCheck.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ForeignImportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kIds[] = {"keepassxc-csv", "bitwarden-csv", "chrome-csv",
                                       "1password-csv", "csv"};
    if (size == 0)
        return 0;
    const quillock::InterchangeFormat& format =
        *quillock::FormatTable::Find(kIds[data[0] % (sizeof kIds / sizeof *kIds)]);
    quillock::fuzzing::CheckForeignImport(
        std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), format);
    return 0;
}
