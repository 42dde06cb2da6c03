// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/FileSession.h"
#include "store/Import.h"
#include "store/StoreError.h"
#include "store/TreeListener.h"
#include "tests/store/TreeFixtures.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using testing_support::Add;
using testing_support::Record;
using testing_support::Shape;
using testing_support::TempDir;

// Every record of the tree in file order, with its depth: equal lists mean equal trees, down to
// every field of every record.
std::vector<std::pair<std::size_t, PasswordNode>> Records(const RecordTree& tree) {
    // The list pairs each record with its depth. That way R{C1,I1} and R{C1{I1}}, which list their
    // records in the same order, still compare unequal.
    std::vector<std::pair<std::size_t, PasswordNode>> all;
    tree.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t depth) { all.emplace_back(depth, node.record()); });
    return all;
}

// The whole file is read in binary mode so saved bytes can be compared exactly. The
// default-constructed iterator marks end of stream, so a file that cannot be opened yields an
// empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An open file R { C1 { I1, I2 }, C2 { I3 }, I4 } read from disk, legacy or sealed, with nothing
// to undo yet.
struct OpenSample {
    // The constructor writes the sample tree to disk in the format chosen by sealed, then opens it
    // through session. The first callback accepts a legacy file whose master password is "pw". The
    // second gives "pw" on the first sealed prompt and returns nullopt once an attempt has failed,
    // rather than offering the same password again.
    explicit OpenSample(bool sealed) {
        testing_support::SampleTree sample;
        WriteOptions format{sealed, SealParams::Cheapest()};
        WritePasswordFile(path.string(), sample.tree, FileSettings::NewFile("pw", "Q?", "answer"),
                          format);
        // The session is given the same cheapest seal parameters used for the write above.
        session.SetSealParams(SealParams::Cheapest());
        session.Open(
            path.string(), [](const FileSettings& f) { return f.masterPassword == "pw"; },
            [](const SealedPromptState& st) -> std::optional<SealedEntry> {
                if (st.failedAttempts > 0)
                    return std::nullopt;
                return SealedEntry{SecretString("pw"), false};
            });
        // These pointers point into the session's tree. The undo tests rely on Undo bringing back
        // these same node objects, so the pointers stay usable after a Remove is undone.
        R = session.Tree().FirstRoot();
        C1 = R->child(0);
        I1 = C1->child(0);
        I2 = C1->child(1);
        C2 = R->child(1);
        I3 = C2->child(0);
        I4 = R->child(2);
    }
    // Declaration order matters. dir must exist before path uses dir.path(). Members are destroyed
    // in reverse, so session goes before dir removes the directory it used.
    TempDir dir;
    std::filesystem::path path = dir.path() / "safe.qlk";
    FileSession session;
    // Non-owning pointers into session's tree, filled in by the constructor.
    TreeNode *R, *C1, *I1, *I2, *C2, *I3, *I4;
};

// Both title and password change, so an undo must restore more than one field of the record.
PasswordNode Renamed(const TreeNode* node, const std::string& title) {
    PasswordNode record = node->record();
    record.title = title;
    record.password = "new secret";
    return record;
}

// For every kind of edit, each case runs on its own fresh sample. The edit must give the expected
// shape, and Undo must restore every record and the settings exactly. Redo must give back the
// edited state, and a second Undo/Redo round must land on it again.
TEST(FileSession, EveryKindOfEditIsUndoneAndRedoneExactly) {
    struct Case {
        const char* name;
        std::function<Edit(OpenSample&)> make;
        const char* shapeAfter;
    };
    const Case cases[] = {
        {"insert", [](OpenSample& s) { return Edit::Insert(s.C2, TVI_FIRST, Record("N", NodeKind::Item)); },
         "R{C1{I1,I2},C2{N,I3},I4}"},
        {"copy a branch",
         [](OpenSample& s) { return Edit::Copy(*s.C1, s.C2, TreePosition::AfterNode(s.I3)); },
         "R{C1{I1,I2},C2{I3,C1{I1,I2}},I4}"},
        {"remove a branch", [](OpenSample& s) { return Edit::Remove(s.C1); }, "R{C2{I3},I4}"},
        {"move into another category",
         [](OpenSample& s) { return Edit::Move(s.C1, s.C2, TVI_LAST); }, "R{C2{I3,C1{I1,I2}},I4}"},
        {"move down among siblings",
         [](OpenSample& s) { return Edit::Move(s.C1, s.R, TreePosition::AfterNode(s.C2)); },
         "R{C2{I3},C1{I1,I2},I4}"},
        {"move up to the first place",
         [](OpenSample& s) { return Edit::Move(s.I4, s.R, TVI_FIRST); }, "R{I4,C1{I1,I2},C2{I3}}"},
        {"set a record", [](OpenSample& s) { return Edit::SetRecord(s.I2, Renamed(s.I2, "X")); },
         "R{C1{I1,X},C2{I3},I4}"},
        {"sort",
         [](OpenSample& s) {
             // The comparator sorts titles in descending order, so R's children C1, C2, I4 become
             // I4, C2, C1. C1's own children stay I1, I2, so the sort reaches only the given
             // node's direct children.
             return Edit::Sort(s.R, [](const PasswordNode& a, const PasswordNode& b) {
                 return a.title > b.title;
             });
         },
         "R{I4,C2{I3},C1{I1,I2}}"},
        {"file settings",
         [](OpenSample& s) {
             // Only settings change here, so the shape stays the same. The undo check compares
             // Settings() instead.
             FileSettings settings = s.session.Settings();
             settings.customFieldNames[0] = "Account";
             settings.masterPassword = "other";
             return Edit::SetSettings(settings);
         },
         "R{C1{I1,I2},C2{I3},I4}"},
        {"import a batch",
         [](OpenSample& s) {
             // The incoming tree has two top-level records, A (holding A1) and B. They land after
             // I3 at the end of C2, keeping their nesting.
             RecordTree incoming;
             TreeNode* a = Add(incoming, nullptr, "A", NodeKind::Category);
             Add(incoming, a, "A1", NodeKind::Item);
             Add(incoming, nullptr, "B", NodeKind::Item);
             return Edit::Import(s.C2, incoming);
         },
         "R{C1{I1,I2},C2{I3,A{A1},B},I4}"},
        {"compound",
         [](OpenSample& s) {
             // The parts run in order. Once I1 is removed C1 holds only I2, and moving I2 leaves
             // C1 empty, shown as a bare C1. I3 becomes Y and stays first in C2, with I2 after it.
             std::vector<Edit> parts;
             parts.push_back(Edit::Remove(s.I1));
             parts.push_back(Edit::Move(s.I2, s.C2, TVI_LAST));
             parts.push_back(Edit::SetRecord(s.I3, Renamed(s.I3, "Y")));
             return Edit::Compound(std::move(parts));
         },
         "R{C1,C2{Y,I2},I4}"},
    };
    for (const Case& c : cases) {
        // A new OpenSample per case keeps each case from seeing another's edits and gives each one
        // a clean journal.
        OpenSample s(false);
        const auto before = Records(s.session.Tree());
        const FileSettings settingsBefore = s.session.Settings();
        // Named sets the name that UndoName and RedoName report. Apply returns false for an edit
        // that changes nothing, so the ASSERT also checks that every case really edits.
        ASSERT_TRUE(s.session.Apply(c.make(s).Named(c.name))) << c.name;
        EXPECT_EQ(Shape(s.session.Tree().Top()), c.shapeAfter) << c.name;
        const auto after = Records(s.session.Tree());
        const FileSettings settingsAfter = s.session.Settings();
        EXPECT_TRUE(s.session.IsModified()) << c.name;
        EXPECT_EQ(s.session.UndoName(), c.name);

        s.session.Undo();
        EXPECT_EQ(Records(s.session.Tree()), before) << c.name;
        EXPECT_EQ(s.session.Settings(), settingsBefore) << c.name;
        // Undo returns to the state just opened, which is the saved state, so IsModified drops
        // back to false.
        EXPECT_FALSE(s.session.IsModified()) << c.name << ": back at the saved state";
        EXPECT_EQ(s.session.RedoName(), c.name);

        s.session.Redo();
        EXPECT_EQ(Records(s.session.Tree()), after) << c.name;
        EXPECT_EQ(s.session.Settings(), settingsAfter) << c.name;
        // Twice round, as a user flips back and forth.
        s.session.Undo();
        s.session.Redo();
        EXPECT_EQ(Records(s.session.Tree()), after) << c.name;
        // Count must equal the length of the pre-order list, so repeated redos did not leave
        // duplicate or stray nodes.
        EXPECT_EQ(s.session.Tree().Count(), after.size()) << c.name;
    }
}

TEST(FileSession, UndoOfADeleteBringsBackTheSameBranchAndTheSavedBytes) {
    // The same delete, save, undo, save sequence runs on a legacy file and on a sealed one.
    for (const bool sealed : {false, true}) {
        OpenSample s(sealed);
        const std::string saved = ReadBytes(s.path);
        TreeNode* const doomed = s.C1;
        TreeNode* const child = s.I2;
        // doomed and child were taken before the Remove. After Undo the test expects the same
        // addresses back, so a removed branch must be kept alive while it can still be undone.
        s.session.Apply(Edit::Remove(doomed).Named("Delete Category"));
        s.session.Save();
        EXPECT_NE(ReadBytes(s.path), saved);

        s.session.Undo();
        // The undo moves away from the point of the last save, so the session is modified even
        // though it matches the original file.
        EXPECT_TRUE(s.session.IsModified()) << "undo after a save changes the file again";
        // The very same nodes come back, so every other edit that names them still works.
        EXPECT_EQ(s.R->child(0), doomed);
        EXPECT_EQ(doomed->child(1), child);
        EXPECT_EQ(child->record(), Record("I2", NodeKind::Item));
        s.session.Save();
        // Only the legacy file is compared byte for byte. The sealed one is checked by reading it
        // back below.
        if (!sealed)
            EXPECT_EQ(ReadBytes(s.path), saved) << "a legacy file is written byte for byte";

        // Read back, the file holds the branch with its fields.
        FileSession again;
        // A second session opens the file read-only while s.session still has it open.
        again.Open(s.path.string(), [](const FileSettings& f) { return f.masterPassword == "pw"; },
                   [](const SealedPromptState& st) -> std::optional<SealedEntry> {
                       if (st.failedAttempts > 0)
                           return std::nullopt;
                       return SealedEntry{SecretString("pw"), false};
                   },
                   FileSession::Access::ReadOnly);
        // The tree read from disk must match the in-memory tree record for record.
        EXPECT_EQ(Records(again.Tree()), Records(s.session.Tree())) << sealed;
        EXPECT_EQ(again.IsSealed(), sealed);
    }
}

TEST(FileSession, ModifiedFollowsTheJournalAgainstTheLastSave) {
    OpenSample s(false);
    EXPECT_FALSE(s.session.IsModified());
    // An edit that changes nothing is no edit: nothing to undo, nothing modified.
    EXPECT_FALSE(s.session.Apply(Edit::SetRecord(s.I1, s.I1->record())));
    EXPECT_FALSE(s.session.Apply(Edit::Move(s.I1, s.C1, TVI_FIRST)));
    EXPECT_FALSE(s.session.IsModified());
    EXPECT_FALSE(s.session.CanUndo());

    // Two steps are saved. Undo leaves the saved point and sets modified, and Redo returns to it
    // and clears modified.
    s.session.Apply(Edit::Remove(s.I4));
    s.session.Apply(Edit::Remove(s.I3));
    s.session.Save();
    s.session.Undo();
    EXPECT_TRUE(s.session.IsModified());
    s.session.Redo();
    EXPECT_FALSE(s.session.IsModified());
    // A new edit after an undo ends the redo branch; the saved state can no longer be reached.
    s.session.Undo();
    s.session.Apply(Edit::Remove(s.I1));
    EXPECT_FALSE(s.session.CanRedo());
    s.session.Undo();
    EXPECT_TRUE(s.session.IsModified());
}

TEST(FileSession, AFailedEditOrCommandChangesNothing) {
    OpenSample s(false);
    const auto before = Records(s.session.Tree());
    // Refused edits: a node of another tree, a move into its own branch.
    RecordTree other;
    // stranger belongs to a different RecordTree, so no edit on this session may accept it.
    TreeNode* stranger = Add(other, nullptr, "S", NodeKind::Root);
    EXPECT_THROW(s.session.Apply(Edit::Remove(stranger)), StoreError);
    // Moving C1 under its own child I1 would make a cycle, and the test expects it to throw.
    EXPECT_THROW(s.session.Apply(Edit::Move(s.C1, s.I1, TVI_LAST)), StoreError);
    std::vector<Edit> parts;
    parts.push_back(Edit::Remove(s.I4));
    parts.push_back(Edit::Remove(stranger));
    // The compound's first part, removing I4, would succeed on its own. The tree must still equal
    // before, so a failing part undoes the parts already applied.
    EXPECT_THROW(s.session.Apply(Edit::Compound(std::move(parts))), StoreError);
    EXPECT_EQ(Records(s.session.Tree()), before);

    // A command that throws after some of its edits: they are taken back.
    EXPECT_THROW(
        {
            FileSession::Transaction step(s.session, "Work");
            s.session.Apply(Edit::Remove(s.I4));
            s.session.Apply(Edit::SetRecord(s.I1, Renamed(s.I1, "changed")));
            throw std::runtime_error("disk gone");
        },
        std::runtime_error);
    // The transaction is destroyed by the throw without Commit, so both edits are taken back and
    // no undo step is left.
    EXPECT_EQ(Records(s.session.Tree()), before);
    EXPECT_FALSE(s.session.IsModified());
    EXPECT_FALSE(s.session.CanUndo());

    // A command that finishes is one step, whatever it did.
    {
        // Edits applied inside a committed transaction become one journal step carrying the
        // transaction's name.
        FileSession::Transaction step(s.session, "Work");
        s.session.Apply(Edit::Remove(s.I4));
        s.session.Apply(Edit::SetRecord(s.I1, Renamed(s.I1, "changed")));
        step.Commit();
    }
    EXPECT_EQ(s.session.UndoName(), "Work");
    // Undo and Redo run as commands too, inside a transaction of their own.
    {
        // Undo then Redo inside an unnamed transaction must add no step of its own. The top step
        // is still "Work" and nothing is left to redo.
        FileSession::Transaction step(s.session, "");
        s.session.Undo();
        s.session.Redo();
        step.Commit();
    }
    EXPECT_EQ(s.session.UndoName(), "Work");
    EXPECT_FALSE(s.session.CanRedo());
    // One Undo takes back both edits of "Work" and empties the journal.
    s.session.Undo();
    EXPECT_EQ(Records(s.session.Tree()), before);
    EXPECT_FALSE(s.session.CanUndo());
}

TEST(FileSession, TheJournalGoesWithTheFile) {
    OpenSample s(false);
    EXPECT_EQ(s.session.JournalSize(), 0u);
    s.session.Apply(Edit::Remove(s.C1));
    s.session.Apply(Edit::SetRecord(s.I3, Renamed(s.I3, "X")));
    // Each Apply outside a transaction adds one journal entry, giving 2.
    EXPECT_EQ(s.session.JournalSize(), 2u);
    s.session.Close();
    // Close clears the journal, the settings and the tree, leaving the session as if nothing were
    // open.
    EXPECT_EQ(s.session.JournalSize(), 0u);
    EXPECT_FALSE(s.session.CanUndo());
    EXPECT_FALSE(s.session.IsModified());
    EXPECT_TRUE(s.session.Settings().masterPassword.empty());
    EXPECT_EQ(s.session.Tree().Count(), 0u);
}

// Listeners hear a move as one move, and an import as one insert of its top-level records.
TEST(FileSession, ListenersHearAMoveAsAMove) {
    // Each callback records a line, so the order and count of notifications can be compared as
    // strings.
    struct Log : TreeListener {
        std::vector<std::string> heard;
        void BeforeMove(const TreeNode*, std::size_t from, const TreeNode*, std::size_t to) override {
            heard.push_back("move " + std::to_string(from) + "->" + std::to_string(to));
        }
        void BeforeInsert(const TreeNode*, std::size_t first, std::size_t last) override {
            heard.push_back("insert " + std::to_string(first) + ".." + std::to_string(last));
        }
        void BeforeRemove(const TreeNode*, std::size_t first, std::size_t last) override {
            heard.push_back("remove " + std::to_string(first) + ".." + std::to_string(last));
        }
    } log;
    OpenSample s(false);
    s.session.AddTreeListener(&log);
    // C1 moves from index 0 to the end of R's three children, reported as "move 0->2". The undo is
    // reported as "move 2->0".
    s.session.Apply(Edit::Move(s.C1, s.R, TVI_LAST));
    s.session.Undo();
    RecordTree incoming;
    for (const char* title : {"a", "b", "c"})
        Add(incoming, nullptr, title, NodeKind::Item);
    // C2 holds I3 at index 0, so the three imported items take indices 1 to 3. That is one insert
    // for the batch, and its undo is one remove of the same range.
    s.session.Apply(Edit::Import(s.C2, incoming));
    s.session.Undo();
    s.session.RemoveTreeListener(&log);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"move 0->2", "move 2->0", "insert 1..3",
                                                   "remove 1..3"}));
}

TEST(FileSession, AnImportIsOneStep) {
    OpenSample s(false);
    const auto before = Records(s.session.Tree());
    // Two CRLF-terminated comma rows become two items appended to C2 after I3.
    const ImportReport report =
        ImportDelimitedText("one,u1,p1\r\ntwo,u2,p2\r\n", s.session, s.C2, ",");
    EXPECT_EQ(report.itemsAdded, 2u);
    EXPECT_EQ(Shape(s.session.Tree().Top()), "R{C1{I1,I2},C2{I3,one,two},I4}");
    // The import lands as one journal step named "Import", which a single Undo takes back.
    EXPECT_EQ(s.session.UndoName(), "Import");
    s.session.Undo();
    EXPECT_EQ(Records(s.session.Tree()), before);
}

TEST(FileSession, AChangedMasterPasswordForgetsItsKeptKey) {
    OpenSample s(true);
    // Opening the sealed sample kept a key derived from the password. Changing the master password
    // must drop it, so the next save cannot reuse a key for the old password.
    ASSERT_TRUE(s.session.SealKeys().Holds(SealedFile::Secret::Password));
    FileSettings settings = s.session.Settings();
    settings.masterPassword = "new";
    s.session.Apply(Edit::SetSettings(settings));
    EXPECT_FALSE(s.session.SealKeys().Holds(SealedFile::Secret::Password));
    s.session.Save();
    FileSession again;
    // No legacy callback is given because only the sealed prompt is needed. The prompt offers the
    // new password "new".
    const ReadResult read = again.Open(
        s.path.string(), {},
        [](const SealedPromptState& st) -> std::optional<SealedEntry> {
            if (st.failedAttempts > 0)
                return std::nullopt;
            return SealedEntry{SecretString("new"), false};
        },
        FileSession::Access::ReadOnly);
    EXPECT_EQ(read.status, ReadStatus::Loaded);
}

}  // namespace
}  // namespace quillock
