// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "store/HealthEntry.h"
#include "store/HealthReport.h"

namespace quillock {

class BreachedList;
class CodePage;
class RecordTree;

// The password health check over every item of a file: empty passwords, passwords equal to the
// item's title or user name, weak ones (below "fair", with the title and user name given to the
// estimator), passwords used in more than one item, and, given a list of breached passwords,
// those seen in breaches. It reports where, never what: no password is printed or logged.
class HealthCheck {
  public:
    // Called before each item with the items done so far and their total; returning false stops
    // the check.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;

    // The items of `tree` in the order of the file, their texts converted from `codePage`.
    static std::vector<HealthEntry> Collect(const RecordTree& tree, const CodePage& codePage);

    // Checks `entries`; against `breached` too when it is given. Touches no tree, so it may run
    // on any thread while nothing else uses the entries and the list. Throws StoreError when the
    // list can no longer be read.
    static HealthReport Run(const std::vector<HealthEntry>& entries, const BreachedList* breached,
                            const Progress& progress = {});

    // The problem's word in the companion's report: "empty", "same-as-title", "same-as-user",
    // "weak", "reused", "breached".
    static std::string_view ProblemName(HealthProblem problem) noexcept;
};

}  // namespace quillock
