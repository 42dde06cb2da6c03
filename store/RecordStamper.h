// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "store/RecordStamp.h"

namespace quillock {

class RandomSource;
class TreeNode;

// Makes the stamps that edits give records: random ids through a RandomSource and the time from
// a clock, both of which tests replace to get stamps they can predict.
class RecordStamper {
  public:
    // Milliseconds since 1970-01-01 UTC.
    using Clock = std::function<std::int64_t()>;

    // The system's clock and random generator.
    RecordStamper();

    // An empty clock or a null source bring back the system's.
    void SetClock(Clock clock);
    void SetRandom(RandomSource* random);

    std::int64_t Now() const;
    std::array<std::uint8_t, 16> NewId();
    // A new record's stamp: a new id, created and changed now.
    RecordStamp Fresh();
    // Gives every record of a branch that belongs to no tree a stamp of its own (Fresh).
    void StampBranch(TreeNode& branch);

    static std::int64_t SystemNow();

  private:
    Clock m_clock;
    RandomSource* m_random = nullptr;
};

}  // namespace quillock
