// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/ForeignEntry.h"
#include "store/PasswordFileReader.h"
#include "store/PasswordNode.h"
#include "store/RecordTree.h"

namespace quillock {

// Collects the groups and entries of another manager's export and lays them out as records of
// this program, in UTF-8: groups become categories, entries items. An item has four custom
// fields whose names its category gives: a group that names them (this program's own export)
// keeps its names; otherwise they are the first four other keys met among the group's entries.
// Values with no field of their own (further keys, tags, one-time code settings that find no
// field) are appended to the item's notes below a marker line, so nothing is dropped.
class ForeignTree {
  public:
    using GroupId = std::size_t;
    // The group the import goes into; its own record is not imported.
    static constexpr GroupId kTop = 0;
    // Groups nested deeper than this are refused: as deep as a file of this program may nest.
    static constexpr std::size_t kMaxDepth = kMaxTreeDepth;
    // The line above the values appended to an item's notes.
    static constexpr std::string_view kMarkerLine = "----- Imported fields -----";

    ForeignTree();

    // A new group below `parent`. `record` holds its title, notes, icon and, with `namesGiven`,
    // its custom field names (the other texts are kept as they are). Throws StoreError
    // (BadFormat) beyond kMaxDepth; `where` names the place in the source for that message.
    GroupId AddGroup(GroupId parent, PasswordNode record, bool namesGiven, const std::string& where);
    // The group at `path` (titles from below the top), made where missing: the first group of a
    // title at each level is taken.
    GroupId GroupAt(const std::vector<std::string>& path, const std::string& where);
    void AddEntry(GroupId group, ForeignEntry entry);
    // A group's record, for a reader that learns its fields after making it.
    PasswordNode& record(GroupId group) { return m_groups[group].record; }
    // Marks the custom field names in the group's record as given by the source.
    void KeepNames(GroupId group) { m_groups[group].namesGiven = true; }
    // Leaves out the group made last below `parent` (one that turned out to be a recycle bin),
    // with everything below it.
    void DropLastGroup(GroupId parent);

    // What the source held that is not imported (history, attachments, ...), one line each.
    void NoteLoss(std::string what) { m_losses.push_back(std::move(what)); }
    const std::vector<std::string>& losses() const noexcept { return m_losses; }

    std::size_t entryCount() const noexcept { return m_entryCount; }

    // The keys under which the four custom fields named `names` are written and read: the name
    // itself, "Custom Field N" for an unnamed one, with " 2", " 3"... appended where it would
    // repeat an earlier key or a field this program keeps under its own key.
    static std::array<std::string, 4> CustomFieldKeys(const std::array<std::string, 4>& names);

    // Puts the records into the empty `tree`, texts converted from UTF-8 into `codePage`, with
    // line breaks as CR LF in the notes. A record holding a character the code page cannot hold,
    // or a NUL byte, is left out with everything below it, and named in `skipped` with why.
    void Build(RecordTree& tree, const CodePage& codePage, std::vector<std::string>& skipped);

  private:
    struct Child {
        bool isGroup;
        std::size_t index;
    };
    struct Group {
        PasswordNode record;
        bool namesGiven = false;
        std::size_t depth = 0;
        std::vector<Child> children;
    };
    std::array<std::string, 4> KeysOf(const Group& group) const;
    PasswordNode ItemOf(ForeignEntry& entry, const std::array<std::string, 4>& keys,
                        bool ownExport) const;

    std::vector<Group> m_groups;
    // A deque: entries are never moved (and wiped) again as it grows.
    std::deque<ForeignEntry> m_entries;
    std::size_t m_entryCount = 0;
    std::vector<std::string> m_losses;
};

}  // namespace quillock
