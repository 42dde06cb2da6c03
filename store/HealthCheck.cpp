// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/HealthCheck.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "store/BreachedList.h"
#include "store/CodePage.h"
#include "store/LowerCase.h"
#include "store/RecordTree.h"
#include "store/Secrets.h"
#include "store/TreeNode.h"

namespace quillock {

namespace {

// Equal but for case, by the same folding Find uses. The folded copies are wiped: one of them
// is a password.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Empty never matches, so an item without a title or user name is not flagged.
    if (a.empty() || b.empty())
        return false;
    // Compared per code point after lower-casing both, so texts of different lengths in code
    // points never match.
    std::u32string left = CodePage::Utf8ToUtf32(a);
    std::u32string right = CodePage::Utf8ToUtf32(b);
    bool same = left.size() == right.size();
    for (std::size_t i = 0; same && i < left.size(); ++i)
        same = ToLowerCase(left[i]) == ToLowerCase(right[i]);
    WipeBytes(left.data(), left.size() * sizeof(char32_t));
    WipeBytes(right.data(), right.size() * sizeof(char32_t));
    return same;
}

}  // namespace

// Walks the tree in pre-order and takes only items; each entry keeps a pointer to its node, so the
// tree must outlive the entries.
std::vector<HealthEntry> HealthCheck::Collect(const RecordTree& tree, const CodePage& codePage) {
    std::vector<HealthEntry> entries;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (node.kind() != NodeKind::Item)
            return;
        const PasswordNode& record = node.record();
        HealthEntry entry;
        entry.node = &node;
        // Converted straight into the secrets' own buffers: no temporary copy is left behind.
        codePage.AppendAsUtf8(entry.password.mutableStr(), record.password);
        codePage.AppendAsUtf8(entry.title.mutableStr(), record.title);
        codePage.AppendAsUtf8(entry.userName.mutableStr(), record.userName);
        entries.push_back(std::move(entry));
    });
    return entries;
}

HealthReport HealthCheck::Run(const std::vector<HealthEntry>& entries, const BreachedList* breached,
                              const Progress& progress) {
    HealthReport report;
    report.breachesChecked = breached != nullptr;
    const std::size_t total = entries.size();
    report.ratings.assign(total, PasswordStrength::Rating::VeryWeak);

    // Each item's own findings, gathered first so that a reused password can be placed where
    // its first item stands.
    std::vector<std::vector<HealthFinding>> own(total);
    // Progress is asked before each entry with (i, total); a false answer returns at once with
    // cancelled set and no findings, since findings are only moved into the report at the end.
    for (std::size_t i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            report.cancelled = true;
            return report;
        }
        const HealthEntry& entry = entries[i];
        // The rating is copied at each call, so findings for an empty password carry VeryWeak and
        // the others carry the rating set just before them.
        auto add = [&](HealthProblem problem, std::uint64_t breaches = 0) {
            own[i].push_back({problem, {i}, report.ratings[i], breaches});
        };
        if (entry.password.empty()) {
            add(HealthProblem::Empty);
            continue;
        }
        const PasswordStrength strength = PasswordStrength::Estimate(
            entry.password.view(), {entry.title.view(), entry.userName.view()});
        report.ratings[i] = strength.rating();
        if (SameIgnoringCase(entry.password.view(), entry.title.view()))
            add(HealthProblem::SameAsTitle);
        if (SameIgnoringCase(entry.password.view(), entry.userName.view()))
            add(HealthProblem::SameAsUser);
        if (strength.rating() < PasswordStrength::Rating::Fair)
            add(HealthProblem::Weak);
        if (breached != nullptr) {
            if (const std::uint64_t count = breached->Count(entry.password.view()))
                add(HealthProblem::Breached, count);
        }
    }
    // A final call with (total, total) gives the caller one last chance to cancel before grouping.
    if (progress && !progress(total, total)) {
        report.cancelled = true;
        return report;
    }

    // Reused passwords: the items sorted by password (by index, so no password is copied), then
    // each run of equal ones is a group, in the order of the file.
    std::vector<std::size_t> order;
    // Empty passwords are already reported as Empty and are left out of reuse.
    for (std::size_t i = 0; i < total; ++i) {
        if (!entries[i].password.empty())
            order.push_back(i);
    }
    // Byte-wise and case-sensitive, unlike SameIgnoringCase. The stable sort keeps equal passwords
    // in index order, so each run starts at its first item.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].password.view() < entries[b].password.view();
    });
    std::vector<std::vector<std::size_t>> groupAt(total);
    // Example: passwords "a", "b", "a" at 0, 1, 2 sort to order 0, 2, 1; the run 0, 2 is stored at
    // groupAt[0] and the single "b" makes no group.
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() &&
               entries[order[end]].password.view() == entries[order[start]].password.view())
            ++end;
        if (end - start > 1)
            groupAt[order[start]].assign(order.begin() + static_cast<std::ptrdiff_t>(start),
                                         order.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }

    // Each item's own findings come first, then the reuse group it heads with its own rating;
    // later members of a group add no reuse finding.
    for (std::size_t i = 0; i < total; ++i) {
        for (HealthFinding& finding : own[i])
            report.findings.push_back(std::move(finding));
        if (!groupAt[i].empty())
            report.findings.push_back(
                {HealthProblem::Reused, std::move(groupAt[i]), report.ratings[i], 0});
    }
    return report;
}

std::string_view HealthCheck::ProblemName(HealthProblem problem) noexcept {
    switch (problem) {
        case HealthProblem::Empty:
            return "empty";
        case HealthProblem::SameAsTitle:
            return "same-as-title";
        case HealthProblem::SameAsUser:
            return "same-as-user";
        case HealthProblem::Weak:
            return "weak";
        case HealthProblem::Reused:
            return "reused";
        case HealthProblem::Breached:
            return "breached";
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return {};
}

}  // namespace quillock
