// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "store/HealthFinding.h"
#include "store/PasswordStrength.h"

namespace quillock {

// What a health check found, in the order of the file: each item's own problems (empty, same as
// the title, same as the user name, weak, breached), and a reused password once, where its first
// item stands. Its findings point into the entries the check was given; it holds no secret.
struct HealthReport {
    // The strength rating of each entry, in step with them; an empty password rates very weak.
    std::vector<PasswordStrength::Rating> ratings;
    std::vector<HealthFinding> findings;
    // The passwords were checked against a list of breached passwords.
    bool breachesChecked = false;
    // The check was stopped before its end; `findings` is then empty.
    bool cancelled = false;
};

}  // namespace quillock
