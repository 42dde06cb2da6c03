// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as comma- or tab-separated text (the first byte chooses the separator,
// what to do with lines the code page cannot store, and whether a large import is declined).
// Nothing may throw; every line that is not blank becomes one item below the target, or none does,
// and the report agrees with the tree.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/FileSession.h"
#include "store/Import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view separator = (mode & 1) ? "\t" : ",";
    const auto unmappable =
        (mode & 2) ? quillock::UnmappableLines::ImportNothing : quillock::UnmappableLines::Skip;
    const bool declineLarge = (mode & 4) != 0;

    quillock::FileSession session;
    const quillock::RecordTree& tree = session.Tree();
    quillock::PasswordNode root;
    root.kind = quillock::NodeKind::Root;
    quillock::TreeNode* target =
        session.Apply(quillock::Edit::Insert(nullptr, quillock::TVI_LAST, root)).node;
    std::size_t asked = 0;
    const quillock::ImportReport report =
        quillock::ImportDelimitedText(text, session, target, separator, quillock::CodePage::Default(),
                                      unmappable, [&](std::size_t count) {
                                          asked = count;
                                          return !declineLarge;
                                      });

    if (report.itemsAdded != tree.Count() - 1 || report.itemsAdded != target->childCount())
        __builtin_trap();
    if (asked != 0 && asked <= quillock::kLargeImportThreshold)
        __builtin_trap();
    if (report.largeImportDeclined && (report.itemsAdded != 0 || !declineLarge || asked == 0))
        __builtin_trap();
    // Every counted line is added or skipped, unless one skipped line stops them all.
    const std::size_t handled = report.itemsAdded + report.skippedLines.size();
    const bool allOrNothing =
        unmappable == quillock::UnmappableLines::ImportNothing && !report.skippedLines.empty();
    if (allOrNothing && report.itemsAdded != 0)
        __builtin_trap();
    if (asked != 0 && !report.largeImportDeclined && !allOrNothing && handled != asked)
        __builtin_trap();
    if (asked == 0 && handled > quillock::kLargeImportThreshold)
        __builtin_trap();
    for (std::size_t i = 0; i < target->childCount(); ++i) {
        const quillock::PasswordNode& r = target->child(i)->record();
        if (r.kind != quillock::NodeKind::Item || r.icon != quillock::kItemIcon)
            __builtin_trap();
    }
    return 0;
}
