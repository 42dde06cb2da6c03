// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordStamper.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "store/RecordTree.h"
#include "store/SystemRandomSource.h"

namespace quillock {

RecordStamper::RecordStamper() = default;

void RecordStamper::SetClock(Clock clock) {
    m_clock = std::move(clock);
}

void RecordStamper::SetRandom(RandomSource* random) {
    m_random = random;
}

std::int64_t RecordStamper::SystemNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t RecordStamper::Now() const {
    // An empty clock, as after SetClock with none, falls back to the system clock.
    return m_clock ? m_clock() : SystemNow();
}

std::array<std::uint8_t, 16> RecordStamper::NewId() {
    // A null source, as after SetRandom(nullptr), uses the shared system source.
    RandomSource& random = m_random ? *m_random : SystemRandomSource::Shared();
    std::array<std::uint8_t, 16> id{};
    // All zero means "no identity"; a draw of it (one in 2^128) is drawn again.
    while (std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == 0; })) {
        // Eight draws of 16 bits fill the 16 bytes, high byte first: a draw of 0x12AB gives 0x12
        // then 0xAB.
        for (std::size_t i = 0; i < id.size(); i += 2) {
            const std::uint32_t two = random.Uniform(0x10000);
            id[i] = static_cast<std::uint8_t>(two >> 8);
            id[i + 1] = static_cast<std::uint8_t>(two & 0xFF);
        }
    }
    return id;
}

RecordStamp RecordStamper::Fresh() {
    RecordStamp stamp;
    stamp.id = NewId();
    // created and changed are the same instant; base stays 0, as for a version never edited.
    stamp.created = stamp.changed = Now();
    return stamp;
}

void RecordStamper::StampBranch(TreeNode& branch) {
    // A work list instead of recursion; the branch's own node is stamped too, each node with a
    // separately drawn id.
    std::vector<TreeNode*> pending{&branch};
    while (!pending.empty()) {
        TreeNode* node = pending.back();
        pending.pop_back();
        RecordTree::SetStamp(*node, Fresh());
        for (std::size_t i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
}

}  // namespace quillock
