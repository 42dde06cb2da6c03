// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/PasswordStrength.h"

namespace quillock {

// What the health check can find wrong with a password.
enum class HealthProblem {
    Empty,        // no password at all
    SameAsTitle,  // the password is the item's title (case aside)
    SameAsUser,   // the password is the item's user name (case aside)
    Weak,         // rated below "fair"
    Reused,       // the same password in two or more items
    Breached,     // listed among the passwords seen in breaches
};

// One finding: a problem and the items it concerns, as indexes into the report's entries (one,
// except for a reused password, whose items are listed together once).
struct HealthFinding {
    HealthProblem problem = HealthProblem::Weak;
    std::vector<std::size_t> entries;
    // The strength of the (first) item's password.
    PasswordStrength::Rating rating = PasswordStrength::Rating::VeryWeak;
    // How often the password was seen in breaches; 0 unless checked against a list.
    std::uint64_t breaches = 0;
};

}  // namespace quillock
