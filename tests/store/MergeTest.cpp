// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/ConflictCopies.h"
#include "store/FileSession.h"
#include "store/Merge.h"
#include "store/MergeSource.h"
#include "store/PasswordFile.h"
#include "store/StoreError.h"
#include "store/RandomSource.h"
#include "store/RecordField.h"
#include "store/TitlePath.h"
#include "TreeFixtures.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using testing_support::Record;

// 2026-12-13 10:15 UTC, and the minutes after it at which the copies were changed.
constexpr std::int64_t kStart = 1797156900000;
// Stamp times are in milliseconds: Minute(5) is kStart plus 300000, so each minute a history names
// becomes a distinct change time, and a larger minute is always the later time.
constexpr std::int64_t Minute(int n) { return kStart + n * 60'000; }

// Stands in for randomness with a fixed sequence: calls return 7, 8, 9 and so on, modulo the
// bound. With a bound of 4, the first two calls give 3 and 0, so every run of a merge draws the
// same values.
struct CountingRandom : RandomSource {
    std::uint32_t next = 7;
    std::uint32_t Uniform(std::uint32_t bound) override { return next++ % bound; }
};

// One copy of a file as a test shapes it: records changed with the stamps that the program's
// own edits give them (an edited record's base is its old change time, a moved one gets a new
// change time), or without stamps, as a legacy file or another manager's export has them.
struct Copy {
    // When false, Add, Edit and Move change only the records and leave each stamp as InsertNode
    // gave it. That is how the plain copies lack the identities that stamped ones share.
    bool stamped;
    RecordTree tree;
    // Two copies built by the same constructor hand out ids in the same order: R gets 1, Email 2,
    // the Gmails 3 and 4, Bank 5, Web 6 and Shop 7. Their stamped records therefore share
    // identities, and the next record added in either copy gets 8.
    std::uint8_t nextId = 1;

    // Every record of the parted version is stamped at minute 0, so an edit or move at any later
    // minute is newer than it.
    explicit Copy(bool withStamps) : stamped(withStamps) {
        // R { Email { Gmail, Gmail, Bank }, Web { Shop } }: the version both copies parted from.
        TreeNode* root = Add(nullptr, "R", NodeKind::Root, 0);
        TreeNode* email = Add(root, "Email", NodeKind::Category, 0);
        Add(email, "Gmail", NodeKind::Item, 0);
        Add(email, "Gmail", NodeKind::Item, 0);
        Add(email, "Bank", NodeKind::Item, 0);
        Add(Add(root, "Web", NodeKind::Category, 0), "Shop", NodeKind::Item, 0);
    }

    // "Email/Gmail[2]"; "" for the root.
    TreeNode* At(const std::string& path) {
        // Starts at the first root and takes one title per slash-separated segment; an empty path
        // skips the loop and returns the root.
        TreeNode* node = tree.FirstRoot();
        std::size_t start = 0;
        while (start < path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            std::string title = path.substr(start, end - start);
            std::size_t index = 1;
            // A bracketed number picks the n-th sibling with that title, counting from 1 in child
            // order; without brackets the first such sibling is taken.
            if (const auto bracket = title.find('['); bracket != std::string::npos) {
                index = std::stoul(title.substr(bracket + 1));
                title.resize(bracket);
            }
            TreeNode* found = nullptr;
            for (std::size_t i = 0, seen = 0; i < node->childCount() && !found; ++i) {
                if (node->child(i)->record().title == title && ++seen == index)
                    found = node->child(i);
            }
            // A path that names no record fails the test here, so callers pass only paths that
            // exist in this copy.
            EXPECT_NE(found, nullptr) << path;
            node = found;
            // end + 1 steps past the slash; after the last segment it passes path.size() and ends
            // the loop.
            start = end + 1;
        }
        return node;
    }

    TreeNode* Add(TreeNode* parent, const std::string& title, NodeKind kind, int minute) {
        TreeNode* node = InsertNode(tree, parent, Record(title, kind));
        if (stamped) {
            RecordStamp stamp;
            // The first byte counts records in creation order and the last holds the minute, so
            // ids differ within one copy but match between copies built alike.
            stamp.id[0] = nextId++;
            stamp.id[15] = static_cast<std::uint8_t>(minute);
            stamp.created = stamp.changed = Minute(minute);
            RecordTree::SetStamp(*node, stamp);
        }
        return node;
    }
    void Edit(const std::string& path, const std::string& password, int minute) {
        TreeNode* node = At(path);
        PasswordNode record = node->record();
        record.password = password;
        tree.SetRecord(node, record);
        if (stamped) {
            RecordStamp stamp = node->stamp();
            // The old change time becomes the base, as the program's own edits mark which version
            // an edit started from. For example, a parted record edited at minute 5 ends with base
            // Minute(0) and changed Minute(5).
            stamp.base = stamp.changed;
            stamp.changed = Minute(minute);
            RecordTree::SetStamp(*node, stamp);
        }
    }
    void Move(const std::string& path, const std::string& newParent, int minute) {
        TreeNode* node = At(path);
        TreeNode* parent = At(newParent);
        // Appends the record as the new parent's last child; unlike an edit, a move updates only
        // the change time and keeps the base.
        tree.Move(node, parent, parent->childCount());
        if (stamped) {
            RecordStamp stamp = node->stamp();
            stamp.changed = Minute(minute);
            RecordTree::SetStamp(*node, stamp);
        }
    }
    // Removal touches no stamp of the records that remain.
    void Remove(const std::string& path) { tree.Remove(At(path)); }
};

// Gives the title a merge gives to the other copy's version when it keeps it beside a record. The
// histories pass the other record's change time for stamped copies and the merge time, minute 99,
// for plain ones.
std::string Kept(const std::string& title, int minute) {
    return title + " (from other.qlk, " + Merge::DateOf(Minute(minute)) + ")";
}

// Checks every record of `actual` against `expected`, field by field, naming the path and the
// fields that differ.
void ExpectSameRecords(const TreeNode& actual, const TreeNode& expected, const std::string& at) {
    // A failing ASSERT returns only from this level of the recursion, so a wrong child count stops
    // the walk below this node while other branches are still checked.
    ASSERT_EQ(actual.childCount(), expected.childCount()) << "children of '" << at << "'";
    for (std::size_t i = 0; i < actual.childCount(); ++i) {
        const TreeNode& a = *actual.child(i);
        const TreeNode& e = *expected.child(i);
        const std::string path = at + "/" + e.record().title;
        std::string differing;
        // Listing the field names makes a failure read as, say, "password " rather than a bare
        // mismatch; an empty string means the two records agree.
        for (RecordField field : DifferingFields(a.record(), e.record()))
            differing += std::string(RecordFieldName(field)) + " ";
        EXPECT_EQ(differing, "") << "at '" << path << "' (found '" << a.record().title << "')";
        // Children are paired by position, so a record in the wrong place among its siblings
        // counts as a difference rather than being matched by title.
        ExpectSameRecords(a, e, path);
    }
}

// Describes one scenario, run for stamped and plain copies alike. `local` shapes the open copy and
// the copy that checks undo, `other` shapes the copy merged in, and the matching result turns a
// fresh parted copy into the expected tree.
struct History {
    const char* name;
    std::function<void(Copy&)> local;
    std::function<void(Copy&)> other;
    // The open file once merged, made from the parted version; for copies with stamps and
    // without, where they differ.
    std::function<void(Copy&)> stampedResult;
    std::function<void(Copy&)> plainResult;
    // These are the expected numbers of Conflict changes the merge lists, for stamped and for
    // plain copies.
    std::size_t stampedConflicts;
    std::size_t plainConflicts;
};

// Used where a side changes nothing, or where the merged file equals the parted version.
const auto kNothing = [](Copy&) {};

// A record `title` with `password`, the way a kept version of the other copy's record looks.
void AddKept(Copy& c, const std::string& after, const std::string& title,
             const std::string& password) {
    // The new record copies every field of the record at `after` except title and password, and
    // goes in right after it as a sibling. Its different title keeps indexed paths such as
    // Gmail[2] counting only the originals.
    TreeNode* node = c.At(after);
    PasswordNode record = node->record();
    record.title = title;
    record.password = password;
    c.tree.Insert(node->parent(), TreePosition::AfterNode(node), record);
}

const std::vector<History>& Histories() {
    // Built once and kept for the life of the process. Each entry gives, in order: name, local,
    // other, stamped result, plain result, stamped conflicts and plain conflicts.
    static const std::vector<History> histories{
        {"an item added on the other side is added",
         kNothing,
         [](Copy& c) { c.Add(c.At("Web"), "Mail", NodeKind::Item, 5); },
         [](Copy& c) { c.Add(c.At("Web"), "Mail", NodeKind::Item, 5); },
         [](Copy& c) { c.Add(c.At("Web"), "Mail", NodeKind::Item, 5); },
         0, 0},
        {"an edit on the other side is taken; without stamps both versions stay",
         kNothing,
         [](Copy& c) { c.Edit("Email/Bank", "new", 5); },
         [](Copy& c) { c.Edit("Email/Bank", "new", 5); },
         [](Copy& c) { AddKept(c, "Email/Bank", Kept("Bank", 99), "new"); },
         0, 1},
        {"an edit on this side stays; without stamps both versions stay",
         [](Copy& c) { c.Edit("Email/Bank", "mine", 5); },
         kNothing,
         [](Copy& c) { c.Edit("Email/Bank", "mine", 5); },
         [](Copy& c) {
             // The parted password is read before the edit. Without stamps the merge cannot tell
             // which side changed, so the other copy's unchanged version is kept beside the edited
             // one.
             const std::string original = c.At("Email/Bank")->record().password;
             c.Edit("Email/Bank", "mine", 5);
             AddKept(c, "Email/Bank", Kept("Bank", 99), original);
         },
         0, 1},
        {"the same record edited on both sides keeps both versions",
         [](Copy& c) { c.Edit("Email/Bank", "mine", 5); },
         [](Copy& c) { c.Edit("Email/Bank", "theirs", 6); },
         [](Copy& c) {
             // With stamps both sides edited from the same base. The conflict keeps the open
             // file's version and adds the other's, dated by the other's change at minute 6.
             c.Edit("Email/Bank", "mine", 5);
             AddKept(c, "Email/Bank", Kept("Bank", 6), "theirs");
         },
         [](Copy& c) {
             // Without stamps the same records result, but the kept version is dated by the merge
             // time.
             c.Edit("Email/Bank", "mine", 5);
             AddKept(c, "Email/Bank", Kept("Bank", 99), "theirs");
         },
         1, 1},
        {"a move on this side and a later edit on the other: both",
         [](Copy& c) { c.Move("Email/Bank", "Web", 5); },
         [](Copy& c) { c.Edit("Email/Bank", "theirs", 4); },
         [](Copy& c) {
             // With identities the record is followed into Web and the other's edit is applied
             // there. Both changes stay, although the edit's minute 4 is before the move's minute
             // 5.
             c.Move("Email/Bank", "Web", 5);
             c.Edit("Web/Bank", "theirs", 4);
         },
         // Without identities the moved record is another record: the other's comes back.
         [](Copy& c) {
             // Bank stays moved in Web, while the other's Email/Bank matches nothing by path. It
             // is added back at the end of Email, after both Gmails, carrying the other's
             // password.
             c.Move("Email/Bank", "Web", 5);
             c.Add(c.At("Email"), "Bank", NodeKind::Item, 0);
             c.Edit("Email/Bank", "theirs", 4);
         },
         0, 0},
        {"a move on the other side follows",
         kNothing,
         [](Copy& c) { c.Move("Email/Gmail[2]", "Web", 5); },
         [](Copy& c) { c.Move("Email/Gmail[2]", "Web", 5); },
         [](Copy& c) { c.Add(c.At("Web"), "Gmail", NodeKind::Item, 0); },
         0, 0},
        {"a delete on the other side is only listed",
         kNothing,
         [](Copy& c) { c.Remove("Email/Bank"); },
         kNothing,
         kNothing,
         0, 0},
        {"siblings that share a title are told apart by their place",
         [](Copy& c) { c.Edit("Email/Gmail[1]", "first", 3); },
         [](Copy& c) { c.Edit("Email/Gmail[2]", "second", 5); },
         [](Copy& c) {
             // With stamps each Gmail has its own identity, so the two edits land on different
             // records without a conflict.
             c.Edit("Email/Gmail[1]", "first", 3);
             c.Edit("Email/Gmail[2]", "second", 5);
         },
         [](Copy& c) {
             // Without stamps the Gmails pair up by place among same-titled siblings. The first
             // differs by this side's edit and the second by the other's, so each gets a kept
             // version: two conflicts in all.
             const std::string original = c.At("Email/Gmail[1]")->record().password;
             c.Edit("Email/Gmail[1]", "first", 3);
             AddKept(c, "Email/Gmail[1]", Kept("Gmail", 99), original);
             // The kept copy inserted after Gmail[1] has another title, so Gmail[2] still names
             // the second original record.
             AddKept(c, "Email/Gmail[2]", Kept("Gmail", 99), "second");
         },
         0, 2},
    };
    return histories;
}

// The other copy's records, as a merge takes them.
std::unique_ptr<RecordTree> Records(Copy& copy) {
    // Merge takes the other side as a tree it owns, so the copy's records are put into a new
    // heap-allocated tree.
    auto tree = std::make_unique<RecordTree>();
    tree->ReplaceWith(copy.tree);
    return tree;
}

void ExpectSameStamps(const TreeNode& actual, const TreeNode& expected) {
    // As in ExpectSameRecords, a failed ASSERT stops only this level; stamps are compared position
    // by position, and the title is printed on a mismatch.
    ASSERT_EQ(actual.childCount(), expected.childCount());
    for (std::size_t i = 0; i < actual.childCount(); ++i) {
        EXPECT_TRUE(actual.child(i)->stamp() == expected.child(i)->stamp())
            << actual.child(i)->record().title;
        ExpectSameStamps(*actual.child(i), *expected.child(i));
    }
}

// Puts the copy's records in the session as the open file, with the stamps a file read from
// disk would give them (an import stamps what it brings in as new records).
void OpenAsFile(FileSession& session, Copy& copy) {
    // Stamps are collected in pre-order before the import, because the import gives the session's
    // records new stamps.
    std::vector<RecordStamp> stamps;
    copy.tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { stamps.push_back(node.stamp()); });
    session.Apply(Edit::Import(nullptr, copy.tree));
    std::size_t i = 0;
    // Relies on the imported tree having the copy's pre-order, so the i-th record gets its own
    // stamp back; at() throws if the session holds more records than were collected.
    session.Tree().ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        // ForEachPreOrder hands out const nodes, hence the cast that restores stamps in place.
        RecordTree::SetStamp(const_cast<TreeNode&>(node), stamps.at(i++));
    });
}

// A parameter of true runs each case with stamped copies; false runs it with plain ones.
class MergeHistories : public ::testing::TestWithParam<bool> {};

TEST_P(MergeHistories, EachHistoryMergesToTheExpectedTreeOnceAndUndoes) {
    const bool stamped = GetParam();
    for (const History& history : Histories()) {
        SCOPED_TRACE(history.name);
        // Five copies of the parted version: `before` receives only the local history and checks
        // undo, and `theirsAgain` feeds the second merge.
        Copy mine(stamped), theirs(stamped), theirsAgain(stamped), before(stamped),
            expected(stamped);
        history.local(mine);
        history.local(before);
        history.other(theirs);
        history.other(theirsAgain);
        (stamped ? history.stampedResult : history.plainResult)(expected);

        FileSession session;
        OpenAsFile(session, mine);
        CountingRandom random;
        // Kept versions of records without stamps are dated by the time of the merge.
        Merge merge(session.Tree(), Records(theirs), "other.qlk", Minute(99), random);
        // Conflicts are counted before anything is applied; constructing the Merge already lists
        // them.
        EXPECT_EQ(merge.Count(MergeChange::Kind::Conflict),
                  stamped ? history.stampedConflicts : history.plainConflicts);
        // Apply returns false when the edit changes nothing, as in the delete history where the
        // deletion is only listed; that result decides below whether there is a step to undo.
        const bool changes = static_cast<bool>(session.Apply(merge.MakeEdit()));
        ExpectSameRecords(*session.Tree().Top(), *expected.tree.Top(), "");

        // The same copy once more finds nothing left to do.
        Merge again(session.Tree(), Records(theirsAgain), "other.qlk", Minute(100), random);
        // A second merge of the same copy may still list records the other copy lacks, but nothing
        // else; the delete history, for instance, lists Email/Bank again.
        for (const MergeChange& change : again.Changes())
            EXPECT_EQ(change.kind, MergeChange::Kind::DeletedInOther);
        // The second merge makes no edit, so no undo step is added and the Undo below reverses the
        // first merge.
        EXPECT_FALSE(session.Apply(again.MakeEdit()));

        if (changes) {
            // The whole merge is a single undo step under this name.
            EXPECT_EQ(session.UndoName(), "Merge");
            session.Undo();
        }
        // Undo must restore stamps as well as records, so even a merge that took the other copy's
        // stamps leaves nothing behind.
        ExpectSameRecords(*session.Tree().Top(), *before.tree.Top(), "");
        ExpectSameStamps(*session.Tree().Top(), *before.tree.Top());
    }
}

TEST_P(MergeHistories, AFileMergedIntoItselfChangesNothing) {
    // Both copies carry the same edit with the same stamp, so every record matches its
    // counterpart.
    Copy mine(GetParam()), same(GetParam());
    mine.Edit("Email/Bank", "mine", 5);
    same.Edit("Email/Bank", "mine", 5);
    CountingRandom random;
    // The merge runs once over a bare tree to check its list, then again through a session to
    // check that no edit results.
    Merge merge(mine.tree, Records(same), "same.qlk", Minute(9), random);
    EXPECT_TRUE(merge.Changes().empty());
    FileSession session;
    OpenAsFile(session, mine);
    // With no edit, Apply records no undo step.
    EXPECT_FALSE(session.Apply(Merge(session.Tree(), Records(same), "same.qlk", Minute(9), random)
                                   .MakeEdit()));
}

// The prefix is empty; the lambda names the two instances by their parameter.
INSTANTIATE_TEST_SUITE_P(, MergeHistories, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithStamps" : "WithoutStamps"; });

TEST(Merge, ListsWhatDiffersAndGivesTakenRecordsTheOtherStamp) {
    Copy mine(true), theirs(true);
    // Both sides edit Gmail[1] from the same base, at minutes 3 and 4, which makes a password
    // conflict. The other side's later changes touch records this side left alone.
    mine.Edit("Email/Gmail[1]", "mine", 3);
    theirs.Edit("Email/Gmail[1]", "theirs", 4);
    theirs.Edit("Email/Bank", "new", 5);
    // A move changes no field, so the Moved change lists a title with no field names.
    theirs.Move("Web/Shop", "Email", 6);
    theirs.Add(theirs.At("Web"), "Mail", NodeKind::Item, 7);
    const RecordStamp bankStamp = theirs.At("Email/Bank")->stamp();
    FileSession session;
    OpenAsFile(session, mine);
    CountingRandom random;
    Merge merge(session.Tree(), Records(theirs), "other.qlk", Minute(9), random);

    std::vector<std::pair<MergeChange::Kind, std::string>> listed;
    for (const MergeChange& change : merge.Changes()) {
        // An Added change has no local record, so its title comes from the other side.
        const TreeNode& node = change.local != nullptr ? *change.local : *change.other;
        std::string fields;
        for (RecordField field : change.fields)
            fields += " " + std::string(RecordFieldName(field));
        listed.emplace_back(change.kind, node.record().title + fields);
    }
    using K = MergeChange::Kind;
    // The changes are expected in this order: the conflict, the changed Bank, the moved Shop and
    // the added Mail.
    const std::vector<std::pair<K, std::string>> expected{{K::Conflict, "Gmail password"},
                                                          {K::Changed, "Bank password"},
                                                          {K::Moved, "Shop"},
                                                          {K::Added, "Mail"}};
    EXPECT_EQ(listed, expected);

    session.Apply(merge.MakeEdit());
    TreeNode* bank = nullptr;
    session.Tree().ForEachPreOrder([&](const TreeNode& node, std::size_t) {
        if (node.record().title == "Bank")
            bank = const_cast<TreeNode*>(&node);
    });
    ASSERT_NE(bank, nullptr);
    // A record taken from the other copy keeps that copy's stamp, including its change at minute
    // 5, rather than being stamped anew.
    EXPECT_TRUE(bank->stamp() == bankStamp);
    // The kept version is a record of its own, with an identity of its own.
    const TreeNode* kept = session.Tree().FirstRoot()->child(0)->child(1);
    // With stamps, the kept version is dated by the other record's change at minute 4, not by the
    // merge at minute 9.
    EXPECT_EQ(kept->record().title, "Gmail (from other.qlk, 2026-12-13)");
    EXPECT_TRUE(kept->stamp().HasId());
    // Its id differs from the local Gmail's, so a later merge can tell the two apart.
    EXPECT_NE(kept->stamp().id, session.Tree().FirstRoot()->child(0)->child(0)->stamp().id);
}

TEST(Merge, RemovesRecordsDeletedInTheOtherCopyOnlyWhenAsked) {
    Copy mine(true), theirs(true);
    // The category goes with the record added to it here since: nothing in it is in the other
    // copy. Email stays, since the other copy still has its Gmails.
    theirs.Remove("Web");
    // Later is added only on this side, at minute 3, so the other copy knows nothing of it.
    mine.Add(mine.At("Web"), "Later", NodeKind::Item, 3);
    theirs.Remove("Email/Bank");
    FileSession session;
    OpenAsFile(session, mine);
    CountingRandom random;
    Merge merge(session.Tree(), Records(theirs), "other.qlk", Minute(9), random);
    std::vector<std::string> deleted;
    for (const MergeChange& change : merge.Changes()) {
        // Nothing here changed on the other side, so deletions are the only changes listed. The
        // deleted Web is listed once, not once more for each of Shop and Later.
        ASSERT_EQ(change.kind, MergeChange::Kind::DeletedInOther);
        std::string path;
        // TitlePath gives the steps below the root; the root's own title is not among them, as the
        // expected paths start at Email.
        for (const TitlePath::Step& step : TitlePath::Of(*change.local))
            path += "/" + step.title;
        deleted.push_back(path);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"/Email/Bank", "/Web"}));
    // Without the flag the edit removes nothing, so Apply reports no change.
    EXPECT_FALSE(session.Apply(merge.MakeEdit()));
    // With the flag both listed records are removed, and Later goes along with Web.
    session.Apply(merge.MakeEdit(true));
    EXPECT_EQ(testing_support::Shape(session.Tree().Top()), "R{Email{Gmail,Gmail}}");
}

// The other side of a merge read from a file of another format or encoding arrives in the open
// file's text: UTF-8 for a sealed file, the code page for a legacy one; what the open file
// cannot hold stops the merge with the record named, and nothing is merged.
TEST(MergeSource, BringsTheOtherSideIntoTheOpenFilesText) {
    // The same title in the two texts the open file may hold; the sealed file holds the first and
    // the legacy file the second.
    const std::string cafeUtf8 = "Caf\xC3\xA9", cafe1252 = "Caf\xE9";
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xBF\xE3"
                                 "\x82\xA4\xE3\x83\x88\xE3\x83\xAB";  // 日本語のタイトル
    struct Case {
        const char* name;
        bool openSealed;
        // A Quillock file holding R { Web { title } } (title in that file's text), or empty
        // for the KeePassXC export among the fixtures.
        std::optional<bool> otherSealed;
        // The title as stored in the other file, already in that file's text.
        std::string otherTitle;
        std::vector<std::string> path;  // below the open file's root, once merged
        std::string expectedTitle;      // empty: the merge is refused naming `refusalNames`
        std::string refusalNames;
    };
    // Refused cases have an empty path and expected title. The export into a legacy file is
    // refused on a title the fixture holds.
    const std::vector<Case> cases{
        {"export into sealed", true, std::nullopt, "", {"Passwords", "Email", "Work"}, japanese, ""},
        {"export into legacy", false, std::nullopt, "", {}, "", japanese},
        {"legacy into sealed", true, false, cafe1252, {"Web"}, cafeUtf8, ""},
        {"sealed into legacy", false, true, cafeUtf8, {"Web"}, cafe1252, ""},
        {"sealed unfit for legacy", false, true, japanese, {}, "", japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        FormatImportSource source;
        // A sealed or legacy file is written fresh in the temporary directory, holding just the
        // one title under Web.
        if (c.otherSealed) {
            source.path = dir / "other.qlk";
            RecordTree other;
            TreeNode* root = InsertNode(other, nullptr, Record("R", NodeKind::Root));
            PasswordNode item;  // a title only: the fixture's other texts are in a code page
            item.title = c.otherTitle;
            item.kind = NodeKind::Item;
            InsertNode(other, InsertNode(other, root, Record("Web", NodeKind::Category)), item);
            WritePasswordFile(source.path, other, FileSettings::NewFile("pw", "Q?", "answer"),
                              WriteOptions{*c.otherSealed, SealParams::Cheapest()});
        } else {
            source.path = std::string(QUILLOCK_STORE_FIXTURES) + "/keepassxc-export.xml";
        }
        // A legacy file is accepted only when the master password read from it is pw.
        source.prompt = [](const FileSettings& f) { return f.masterPassword == "pw"; };
        // A sealed file is offered pw once; after a failed attempt the prompt returns nullopt, so
        // a wrong password ends the read rather than asking again.
        source.sealedPrompt = [](const SealedPromptState& st) -> std::optional<SealedEntry> {
            if (st.failedAttempts > 0)
                return std::nullopt;
            return SealedEntry{SecretString("pw"), false};
        };

        FileSession session;
        // `root` is the open file's root node, under which the merged records appear.
        const TreeNode* root = testing_support::OpenWithRoot(session, dir / "open.qlk", c.openSealed);
        if (c.expectedTitle.empty()) {
            // Refusal comes from reading the other side, before any Merge is built, so nothing
            // reaches the open file.
            try {
                MergeSource::Read(source, session);
                ADD_FAILURE() << "the merge was not refused";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.code(), StoreError::Code::InvalidEdit);
                // The detail names the record that cannot be held, found here by its title.
                EXPECT_NE(e.detail().find(c.refusalNames), std::string::npos) << e.detail();
            }
            continue;
        }
        MergeSource other = MergeSource::Read(source, session);
        ASSERT_NE(other.tree, nullptr);
        // Only the sealed and legacy sources report this program's own format; the fixture reports
        // the export format.
        EXPECT_EQ(other.format, c.otherSealed ? "quillock" : "keepass-xml");
        // An export's records carry no stamps: they are matched by path, and what it held that
        // no record keeps is named.
        EXPECT_EQ(other.notMerged.empty(), c.otherSealed.has_value());
        CountingRandom random;
        // Merge takes over the source's tree, so other.tree is not used after this.
        Merge merge(session.Tree(), std::move(other.tree), "other", Minute(1), random);
        session.Apply(merge.MakeEdit());
        const TreeNode* node = root;
        // Walks the expected path by title; where siblings share a title, the last one wins.
        for (const std::string& title : c.path) {
            const TreeNode* found = nullptr;
            for (std::size_t i = 0; i < node->childCount(); ++i)
                if (node->child(i)->record().title == title)
                    found = node->child(i);
            ASSERT_NE(found, nullptr) << title;
            node = found;
        }
        // The category holds only the merged record, whose title is now in the open file's text.
        ASSERT_EQ(node->childCount(), 1u);
        EXPECT_EQ(node->child(0)->record().title, c.expectedTitle);
    }
}

// Each candidate name is checked against the open file's name. Accepted forms add a conflict
// marker with a date, sometimes a time, a suffix, a person's name or a trailing counter. Near
// misses differ by extension or base name, have a digit or letter too few, use a lowercase suffix,
// miss the date or shorten the time, lack a word, or carry a suffix after the extension.
TEST(ConflictCopies, TellsTheNamesSyncToolsGiveFromNearMisses) {
    struct Case {
        const char* name;
        bool copy;
    };
    const Case cases[] = {
        {"safe.sync-conflict-20261213-101500-ABCDEFG.qlk", true},
        {"safe (conflicted copy 2026-12-13 101500).qlk", true},
        {"safe (conflicted copy ann 2026-12-13 101500).qlk", true},
        {"safe_conflict-20261213-101500.qlk", true},
        {"safe (conflicted copy 2026-12-13).qlk", true},
        {"safe (Ann's conflicted copy 2026-12-13).qlk", true},
        {"safe (Ann's conflicted copy 2026-12-13) (1).qlk", true},
        {"safe.qlk", false},
        {"safe.sync-conflict-20261213-101500-ABCDEFG.qlt", false},
        {"safer.sync-conflict-20261213-101500-ABCDEFG.qlk", false},
        {"safe.sync-conflict-2026121-101500-ABCDEFG.qlk", false},
        {"safe.sync-conflict-20261213-101500-ABCDEF.qlk", false},
        {"safe.sync-conflict-20261213-101500-abcdefg.qlk", false},
        {"safe (conflicted copy).qlk", false},
        {"safe (conflicted copy 2026-12-13 1015).qlk", false},
        {"safe (copy 2026-12-13).qlk", false},
        {"safe (Ann's conflicted copy 2026-12-13).qlk.bak", false},
        {"other (conflicted copy 2026-12-13).qlk", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConflictCopies::IsCopyOf(c.name, "safe.qlk"), c.copy) << c.name;
    // Names without an extension are matched the same way.
    EXPECT_TRUE(ConflictCopies::IsCopyOf("safe.sync-conflict-20261213-101500-ABCDEFG", "safe"));
}

TEST(ConflictCopies, FindsTheCopiesBesideAFile) {
    // remove_all clears any leftovers from an earlier run, so the listing holds only what this
    // test writes.
    const std::string dir = ::testing::TempDir() + "/conflict-copies";
    std::filesystem::remove_all(dir);
    // A directory with a conflict copy's name; it is absent from the expected list.
    std::filesystem::create_directories(dir + "/safe (conflicted copy 2026-12-13).qlk");
    for (const char* name : {"safe.qlk", "safe.sync-conflict-20261213-101500-ABCDEFG.qlk",
                             "safe (Ann's conflicted copy 2026-12-13).qlk", "notes.txt"})
        std::ofstream(dir + "/" + name) << "x";
    // The file itself and notes.txt are left out, and the two copies are expected in this order.
    EXPECT_EQ(ConflictCopies::Find(dir + "/safe.qlk"),
              (std::vector<std::string>{dir + "/safe (Ann's conflicted copy 2026-12-13).qlk",
                                        dir + "/safe.sync-conflict-20261213-101500-ABCDEFG.qlk"}));
    // A directory that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ConflictCopies::Find(dir + "/missing/safe.qlk").empty());
}

}  // namespace
}  // namespace quillock
