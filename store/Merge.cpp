// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Merge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "store/RandomSource.h"
#include "store/Secrets.h"

namespace quillock {
namespace {

struct IdHash {
    std::size_t operator()(const std::array<std::uint8_t, 16>& id) const noexcept {
        // The ids are random: any eight of their bytes spread well.
        std::uint64_t value;
        std::memcpy(&value, id.data(), sizeof(value));
        return static_cast<std::size_t>(value);
    }
};

bool IsFileRoot(const TreeNode& node) {
    return node.parent() != nullptr && node.parent()->isTop() && node.row() == 0;
}

bool SameId(const TreeNode& a, const TreeNode& b) {
    return a.stamp().HasId() && a.stamp().id == b.stamp().id;
}

bool AnyId(const RecordTree& tree) {
    bool found = false;
    tree.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        found = found || node.stamp().HasId();
    });
    return found;
}

// The open file's nodes are changed only through the edit that the session applies; the merge
// keeps them as const and hands their addresses to that edit.
TreeNode* Mutable(const TreeNode* node) {
    return const_cast<TreeNode*>(node);
}

}  // namespace

Merge::Merge(const RecordTree& local, std::unique_ptr<RecordTree> other, std::string otherName,
             std::int64_t nowMs, RandomSource& random)
    : m_local(local),
      m_other(other ? std::move(other) : std::make_unique<RecordTree>()),
      m_otherName(std::move(otherName)),
      m_now(nowMs),
      m_random(random) {
    Compare();
}

Merge::~Merge() = default;

std::size_t Merge::Count(MergeChange::Kind kind) const noexcept {
    return static_cast<std::size_t>(std::count_if(m_changes.begin(), m_changes.end(),
                                                  [kind](const auto& c) { return c.kind == kind; }));
}

std::string Merge::DateOf(std::int64_t ms) {
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string Merge::KeptTitle(const TreeNode& other) const {
    const std::int64_t when = other.stamp().changed != 0 ? other.stamp().changed : m_now;
    return other.record().title + " (from " + m_otherName + ", " + DateOf(when) + ")";
}

const TreeNode* Merge::PlannedParent(const TreeNode* node) const {
    if (node == nullptr || node == m_local.Top())
        return nullptr;
    if (const auto moved = m_moveTo.find(node); moved != m_moveTo.end())
        return moved->second;
    if (m_local.Owns(node))
        return node->parent();
    // A record the merge adds stands below what its parent in the other copy becomes.
    const TreeNode* parent = node->parent();
    if (parent == nullptr || parent->isTop())
        return m_local.Top();
    const auto matched = m_matched.find(parent);
    return matched != m_matched.end() ? matched->second : parent;
}

void Merge::Compare() {
    m_localHasIds = AnyId(m_local);
    m_otherHasIds = AnyId(*m_other);

    std::unordered_map<std::array<std::uint8_t, 16>, const TreeNode*, IdHash> byId;
    if (m_localHasIds && m_otherHasIds) {
        byId.reserve(m_local.Count());
        m_local.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
            if (node.stamp().HasId())
                byId.emplace(node.stamp().id, &node);
        });
    }

    // Parent by parent through the other copy, from the top down, so that a record's parent is
    // matched (or added) before the record itself.
    std::vector<const TreeNode*> pending{m_other->Top()};
    while (!pending.empty()) {
        const TreeNode* otherParent = pending.back();
        pending.pop_back();
        const TreeNode* localParent = nullptr;
        if (otherParent->isTop()) {
            localParent = m_local.Top();
        } else if (const auto found = m_matched.find(otherParent); found != m_matched.end()) {
            localParent = found->second;
        }
        // The open file's children of the matched parent by title, for records without ids.
        std::unordered_map<std::string_view, std::vector<const TreeNode*>> byTitle;
        if (localParent != nullptr) {
            for (std::size_t i = 0; i < localParent->childCount(); ++i) {
                const TreeNode* child = localParent->child(i);
                byTitle[child->record().title].push_back(child);
            }
        }
        std::unordered_map<std::string_view, std::size_t> seen;
        for (std::size_t i = 0; i < otherParent->childCount(); ++i) {
            const TreeNode* other = otherParent->child(i);
            const std::size_t occurrence = ++seen[other->record().title];
            const TreeNode* local = nullptr;
            if (otherParent->isTop() && i == 0) {
                // The two roots are the same record whatever they are called.
                local = m_local.FirstRoot();
            } else if (other->stamp().HasId() && m_localHasIds) {
                if (const auto found = byId.find(other->stamp().id); found != byId.end())
                    local = found->second;
            } else if (localParent != nullptr) {
                if (const auto found = byTitle.find(other->record().title);
                    found != byTitle.end() && occurrence <= found->second.size())
                    local = found->second[occurrence - 1];
            }
            if (local != nullptr && m_matchedLocal.count(local) != 0)
                local = nullptr;  // taken already (an id the other copy holds twice)
            Match(*other, local);
            pending.push_back(other);
        }
        // Children come off the work list in their order.
        std::reverse(pending.end() - static_cast<std::ptrdiff_t>(otherParent->childCount()),
                     pending.end());
    }
    if (m_localHasIds && m_otherHasIds)
        ListDeleted();
}

void Merge::Match(const TreeNode& other, const TreeNode* local) {
    if (local == nullptr) {
        m_changes.push_back({MergeChange::Kind::Added, nullptr, &other, {}});
        return;
    }
    m_matched.emplace(&other, local);
    m_matchedLocal.emplace(local, &other);
    Decide(other, *local);
}

bool Merge::KeptAlready(const TreeNode& other, const TreeNode& local) const {
    const TreeNode* parent = local.parent();
    const std::string prefix = other.record().title + " (from ";
    for (std::size_t i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        const PasswordNode& sibling = parent->child(i)->record();
        if (sibling.title.starts_with(prefix) && SameButTitle(sibling, other.record()))
            return true;
    }
    return false;
}

void Merge::Decide(const TreeNode& other, const TreeNode& local) {
    const bool byId = SameId(other, local);
    const RecordStamp& mine = local.stamp();
    const RecordStamp& theirs = other.stamp();
    const bool root = IsFileRoot(other);
    const bool contentDiffers = !(local.record() == other.record());

    if (contentDiffers && (byId || !root)) {
        std::vector<RecordField> fields = DifferingFields(local.record(), other.record());
        if (!byId) {
            // Without identities nothing tells which version is newer: both stay.
            if (!KeptAlready(other, local))
                m_changes.push_back({MergeChange::Kind::Conflict, &local, &other, std::move(fields)});
        } else if (mine.base == theirs.base) {
            // Both were edited from the same version. (The root has no place for a second
            // version beside it: it keeps this one.)
            if (!root)
                m_changes.push_back({MergeChange::Kind::Conflict, &local, &other, std::move(fields)});
        } else if (theirs.base > mine.base) {
            m_changes.push_back({MergeChange::Kind::Changed, &local, &other, std::move(fields)});
        }
        // Otherwise this version was edited from a later one than the other's: it stays.
    }

    if (!byId || root)
        return;
    // A record standing elsewhere follows the side that changed it later.
    const TreeNode* target = PlannedParent(&other);
    if (target == PlannedParent(&local) || theirs.changed <= mine.changed)
        return;
    for (const TreeNode* up = target; up != nullptr; up = PlannedParent(up)) {
        if (up == &local)
            return;  // it would go into its own branch: it stays where it is
    }
    m_moveTo[&local] = target;
    m_changes.push_back({MergeChange::Kind::Moved, &local, &other, {}});
}

void Merge::ListDeleted() {
    // A record the other copy lacks is listed with its branch only when nothing in that branch
    // is in the other copy: removing it must not take a record the other copy still has.
    std::unordered_map<const TreeNode*, bool> holdsMatched;
    std::vector<const TreeNode*> order;
    m_local.ForEachPreOrder([&](const TreeNode& node, std::size_t) { order.push_back(&node); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const TreeNode* node = *it;
        bool matched = m_matchedLocal.count(node) != 0 || !node->stamp().HasId();
        for (std::size_t i = 0; !matched && i < node->childCount(); ++i)
            matched = holdsMatched[node->child(i)];
        holdsMatched[node] = matched;
    }
    for (const TreeNode* node : order) {
        if (holdsMatched[node])
            continue;
        const TreeNode* parent = node->parent();
        if (parent != nullptr && !parent->isTop() && !holdsMatched[parent])
            continue;  // listed with its parent
        m_changes.push_back({MergeChange::Kind::DeletedInOther, node, nullptr, {}});
    }
}

Edit Merge::MakeEdit(bool deleteMissing) const {
    std::unordered_map<const TreeNode*, TreeNode*> made;  // added record -> its new node
    const auto placed = [&](const TreeNode* node) -> TreeNode* {
        if (node == nullptr || node == m_local.Top())
            return nullptr;
        if (const auto found = made.find(node); found != made.end())
            return found->second;
        return Mutable(node);
    };
    const auto counterpart = [&](const TreeNode* otherParent) -> TreeNode* {
        if (otherParent == nullptr || otherParent->isTop())
            return nullptr;
        if (const auto found = m_matched.find(otherParent); found != m_matched.end())
            return Mutable(found->second);
        return placed(otherParent);
    };

    std::vector<Edit> structure, records, kept, removals, stamps;
    for (const MergeChange& change : m_changes) {
        TreeNode* local = Mutable(change.local);
        switch (change.kind) {
            case MergeChange::Kind::Added: {
                std::unique_ptr<TreeNode> node = RecordTree::NewNode(change.other->record());
                made[change.other] = node.get();
                if (change.other->stamp().HasId())
                    stamps.push_back(Edit::SetStamp(node.get(), change.other->stamp()));
                structure.push_back(Edit::InsertBranch(counterpart(change.other->parent()),
                                                       TVI_LAST, std::move(node)));
                break;
            }
            case MergeChange::Kind::Moved:
                structure.push_back(
                    Edit::Move(local, placed(PlannedParent(change.other)), TVI_LAST));
                if (local->record() == change.other->record())
                    stamps.push_back(Edit::SetStamp(local, change.other->stamp()));
                break;
            case MergeChange::Kind::Changed:
                records.push_back(Edit::SetRecord(local, change.other->record()));
                stamps.push_back(Edit::SetStamp(local, change.other->stamp()));
                break;
            case MergeChange::Kind::Conflict: {
                PasswordNode copy = change.other->record();
                copy.title = KeptTitle(*change.other);
                std::unique_ptr<TreeNode> node = RecordTree::NewNode(std::move(copy));
                if (SameId(*change.local, *change.other)) {
                    // The kept version is a record of its own now; this one counts as edited
                    // after the other's, so the next merge of the same copies finds nothing.
                    RecordStamp own = change.other->stamp();
                    for (auto& byte : own.id)
                        byte = static_cast<std::uint8_t>(m_random.Uniform(256));
                    stamps.push_back(Edit::SetStamp(node.get(), own));
                    RecordStamp seen = local->stamp();
                    seen.base = std::max(seen.base, change.other->stamp().changed);
                    stamps.push_back(Edit::SetStamp(local, seen));
                }
                kept.push_back(Edit::InsertBranch(placed(PlannedParent(local)),
                                                  TreePosition::AfterNode(local), std::move(node)));
                break;
            }
            case MergeChange::Kind::DeletedInOther:
                if (deleteMissing)
                    removals.push_back(Edit::Remove(local));
                break;
        }
    }
    std::vector<Edit> parts;
    parts.reserve(structure.size() + records.size() + kept.size() + removals.size() +
                  stamps.size());
    for (auto* group : {&structure, &records, &kept, &removals, &stamps}) {
        for (Edit& edit : *group)
            parts.push_back(std::move(edit));
    }
    return Edit::Compound(std::move(parts)).Named("Merge");
}

std::unique_ptr<RecordTree> Merge::ReadQuillockFile(const std::string& path,
                                                    const PasswordPrompt& prompt,
                                                    const SealedPasswordPrompt& sealedPrompt,
                                                    const FieldCipher& cipher) {
    auto tree = std::make_unique<RecordTree>();
    FileSettings settings;
    struct WipeOnExit {
        FileSettings& s;
        ~WipeOnExit() { WipeSecrets(s); }
    } wipe{settings};
    const ReadResult result =
        ReadPasswordFile(path, *tree, settings, prompt, sealedPrompt, cipher);
    if (result.status == ReadStatus::Cancelled)
        return nullptr;
    return tree;
}

}  // namespace quillock
