// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as the keepass-xml format; see ForeignImportCheck.h for what must hold.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ForeignImportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quillock::InterchangeFormat& format = *quillock::FormatTable::Find("keepass-xml");
    quillock::fuzzing::CheckForeignImport(
        std::string_view(reinterpret_cast<const char*>(data), size), format);
    return 0;
}
