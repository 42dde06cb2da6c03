// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillock {

// Who a record is across copies of one file, and when it changed, so that two copies changed on
// different computers can be merged record by record. Only sealed files store stamps; a record
// read from a legacy file (or from another program's export) has none.
struct RecordStamp {
    // Random; all zero for a record that has no identity.
    std::array<std::uint8_t, 16> id{};
    // Milliseconds since 1970-01-01 UTC; 0 where unknown.
    std::int64_t created = 0;
    // When the record last changed.
    std::int64_t changed = 0;
    // The `changed` of the version this one was edited from (0: none, it is as created). Two
    // copies whose versions of a record were both edited from the same version changed it on
    // both sides since they parted.
    std::int64_t base = 0;

    bool HasId() const noexcept {
        return std::any_of(id.begin(), id.end(), [](std::uint8_t b) { return b != 0; });
    }
    bool operator==(const RecordStamp&) const = default;
};

}  // namespace quillock
