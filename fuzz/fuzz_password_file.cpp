// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a password file. Damaged input may only ever end in StoreError; any
// other exception escapes and aborts, and the sanitizers catch memory and UB faults. Whatever
// reads successfully must also survive a save: written again and read back, it must give the
// same settings, the same tree and nothing misplaced. No record may lie deeper than the limit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/PasswordFile.h"
#include "store/StoreError.h"

namespace {

using quillock::FileSettings;
using quillock::PasswordNode;
using quillock::ReadResult;
using quillock::RecordTree;
using quillock::TreeNode;

// The tree in file order with each record's depth; two trees with equal lists have the same
// shape and the same records.
std::vector<std::pair<std::size_t, const PasswordNode*>> Flatten(const RecordTree& tree) {
    std::vector<std::pair<std::size_t, const PasswordNode*>> out;
    out.reserve(tree.Count());
    tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t depth) { out.emplace_back(depth, &node.record()); });
    return out;
}

bool SameTrees(const RecordTree& a, const RecordTree& b) {
    if (a.Count() != b.Count())
        return false;
    const auto fa = Flatten(a);
    const auto fb = Flatten(b);
    if (fa.size() != a.Count() || fb.size() != b.Count())
        return false;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        if (fa[i].first != fb[i].first || !(*fa[i].second == *fb[i].second))
            return false;
    }
    return true;
}

bool Accept(const FileSettings&) {
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RecordTree tree;
    FileSettings settings;
    try {
        quillock::ParsePasswordFile(bytes, "fuzz input", tree, settings, Accept);
    } catch (const quillock::StoreError&) {
        // A failed read leaves nothing behind.
        if (!tree.Empty() || !(settings == FileSettings{}))
            __builtin_trap();
        return 0;
    }

    std::size_t levels = 0;
    tree.ForEachPreOrder(
        [&](const TreeNode&, std::size_t depth) { levels = std::max(levels, depth + 1); });
    if (levels > quillock::kMaxTreeDepth)
        __builtin_trap();

    const std::string saved = quillock::SerializePasswordFile(tree, settings);
    RecordTree reread;
    FileSettings rereadSettings;
    ReadResult result;
    try {
        result =
            quillock::ParsePasswordFile(saved, "saved fuzz input", reread, rereadSettings, Accept);
    } catch (const quillock::StoreError&) {
        __builtin_trap();  // a file we wrote must read back
    }
    if (result.status != quillock::ReadStatus::Loaded || result.misplacedRecords != 0 ||
        result.tooDeepRecords != 0 || !(rereadSettings == settings) || !SameTrees(tree, reread)) {
        __builtin_trap();
    }
    return 0;
}
