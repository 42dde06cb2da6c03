// SPDX-License-Identifier: GPL-3.0-or-later
// Imports arbitrary bytes as another password file into an open tree, below a target that the
// first byte places one to four levels deep. Damaged input may only end in StoreError and then
// leaves the open tree as it was; a successful import adds exactly what it reports, nests no
// record deeper than a read may, and turns the imported top level into categories.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/FileSession.h"
#include "store/Import.h"
#include "store/StoreError.h"

namespace {

using quillock::NodeKind;
using quillock::PasswordNode;
using quillock::RecordTree;
using quillock::TreeNode;

PasswordNode Category(NodeKind kind) {
    PasswordNode r;
    r.title = "open";
    r.kind = kind;
    return r;
}

bool Accept(const quillock::FileSettings&) {
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t targetLevel = 1 + data[0] % 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The open file, changed through its edits as the programs change it.
    quillock::FileSession session;
    const RecordTree& open = session.Tree();
    const auto add = [&](TreeNode* parent, NodeKind kind) {
        return session.Apply(quillock::Edit::Insert(parent, quillock::TVI_LAST, Category(kind))).node;
    };
    TreeNode* target = add(nullptr, NodeKind::Root);
    add(nullptr, NodeKind::Item);  // a sibling of the root
    for (std::size_t level = 1; level < targetLevel; ++level)
        target = add(target, NodeKind::Category);
    const std::size_t before = open.Count();

    quillock::ImportReport report;
    try {
        report = quillock::ImportPasswordBytes(bytes, "fuzz input", session, target, Accept);
    } catch (const quillock::StoreError&) {
        if (open.Count() != before || target->hasChildren())
            __builtin_trap();
        return 0;
    }
    if (report.cancelled || report.largeImportDeclined)
        __builtin_trap();
    if (open.Count() != before + report.itemsAdded)
        __builtin_trap();
    std::size_t levels = 0;
    open.ForEachPreOrder(
        [&](const TreeNode&, std::size_t depth) { levels = std::max(levels, depth + 1); });
    if (levels > std::max(quillock::kMaxTreeDepth, targetLevel + 1))
        __builtin_trap();
    for (std::size_t i = 0; i < target->childCount(); ++i) {
        if (target->child(i)->kind() != NodeKind::Category && report.misplacedRecords == 0 &&
            report.tooDeepRecords == 0)
            __builtin_trap();
    }
    return 0;
}
