// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TreeFixtures.h"
#include "store/ArchiveReader.h"
#include "store/ArchiveWriter.h"
#include "store/AtomicFile.h"
#include "store/Blowfish.h"
#include "store/PasswordFile.h"
#include "store/PasswordFileReader.h"
#include "store/StoreError.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using namespace std::string_literals;
using namespace testing_support;

// Accepts any master password, so every read continues past the prompt.
const PasswordPrompt kAccept = [](const FileSettings&) { return true; };

// The (group, parent group) pair of every record of a file, in file order.
std::vector<std::pair<int, int>> GroupNumbers(const std::string& bytes) {
    // Walks the header in the layout HandWrittenFile writes: count, signature, version, then seven
    // texts (master password, two hint texts, four custom field names) and three colour words.
    ArchiveReader in(bytes, "t");
    const auto count = in.ReadWord();
    in.ReadString();
    in.ReadWord();
    for (int i = 0; i < 7; ++i)
        in.ReadString();
    for (int i = 0; i < 3; ++i)
        in.ReadWord();
    std::vector<std::pair<int, int>> groups;
    // Each record is group, parent group, seven texts, icon and kind, then four custom fields;
    // only the first two are kept.
    for (std::uint32_t i = 0; i < count; ++i) {
        const int group = in.ReadInt();
        const int parent = in.ReadInt();
        groups.emplace_back(group, parent);
        for (int f = 0; f < 7; ++f)
            in.ReadString();
        in.ReadInt();
        in.ReadInt();
        for (int f = 0; f < 4; ++f)
            in.ReadString();
    }
    return groups;
}

// A file body written by hand, for files that other writers or damage produce.
struct HandWrittenFile {
    // Holds bytes in the layout the reader expects, with counts, group numbers and trailing bytes
    // exactly as a test puts them. This lets a test build files the writer never produces.
    ArchiveWriter out;
    // The count is written as given and never checked against the records that follow, so a test
    // can make it too high, too low or negative.
    explicit HandWrittenFile(std::uint32_t count,
                             const FileSettings& s = FileSettings::NewFile("pw", "q?", "a")) {
        out.WriteWord(count);
        out.WriteString(EncryptField(s.signature));
        out.WriteWord(s.version);
        out.WriteString(EncryptField(s.masterPassword));
        out.WriteString(EncryptField(s.hintQuestion));
        out.WriteString(EncryptField(s.hintAnswer));
        // Writes one name per entry; for NewFile settings that is four, as the header test shows.
        for (const auto& n : s.customFieldNames)
            out.WriteString(EncryptField(n));
        out.WriteWord(s.rootColour);
        out.WriteWord(s.categoryColour);
        out.WriteWord(s.itemColour);
    }
    // Fields are written in the order the reader walks, with the kind stored as its integer value.
    HandWrittenFile& Record(int group, int parent, const PasswordNode& r) {
        out.WriteInt(group);
        out.WriteInt(parent);
        for (const auto* f : {&r.title, &r.userName, &r.password, &r.hintQuestion, &r.hintAnswer,
                              &r.type, &r.notes})
            out.WriteString(EncryptField(*f));
        out.WriteInt(r.icon);
        out.WriteInt(static_cast<int>(r.kind));
        for (const auto& f : r.customFields)
            out.WriteString(EncryptField(f));
        return *this;
    }
    HandWrittenFile& Record(int group, int parent, const std::string& title, NodeKind kind) {
        return Record(group, parent, testing_support::Record(title, kind));
    }
};

TEST(PasswordFile, ANewFileHoldsTheHeaderOnlyInExactly236Bytes) {
    TempDir dir;
    FileSettings settings;
    settings.rootColour = 0x123456;
    // Creating the file resets the settings passed in to those of a new file, so the root colour
    // set above does not survive, as the next check shows.
    CreatePasswordFile(dir / "new.qlk", settings, "", "", "");
    EXPECT_EQ(settings, FileSettings::NewFile("", "", ""));

    const std::string bytes = ReadWholeFile(dir / "new.qlk");
    ASSERT_EQ(bytes.size(), 236u);
    // A new file counts zero records.
    EXPECT_EQ(bytes.substr(0, 4), "\0\0\0\0"s);
    // A length byte of 32 precedes the signature's 32 hex characters, which fill bytes 5 to 36.
    EXPECT_EQ(bytes.substr(4, 1), "\x20");
    EXPECT_EQ(DecryptField(bytes.substr(5, 32)), "Quillock");
    // The version word fills bytes 37 to 40, compared exactly as written.
    EXPECT_EQ(bytes.substr(37, 4), "\x00\x00\x60\x40"s);
    std::size_t at = 41;
    // The three empty texts (master password and the two hint texts) take 17 bytes each, a length
    // byte of 16 and 16 hex characters, at offsets 41, 58 and 75.
    for (int i = 0; i < 3; ++i, at += 17) {
        EXPECT_EQ(bytes[at], '\x10');
        EXPECT_EQ(DecryptField(bytes.substr(at + 1, 16)), "");
    }
    // From offset 92 the four custom field names take 33 bytes each, ending at 224.
    for (int i = 1; i <= 4; ++i, at += 33) {
        EXPECT_EQ(bytes[at], '\x20');
        EXPECT_EQ(DecryptField(bytes.substr(at + 1, 32)), "Custom " + std::to_string(i));
    }
    // The last 12 bytes are the three colour words: 224 + 12 = 236.
    EXPECT_EQ(bytes.substr(at), "\xFF\x00\x00\x00\x17\x41\x60\x00\x00\x00\x00\x00"s);

    RecordTree tree;
    FileSettings read;
    EXPECT_EQ(ReadPasswordFile(dir / "new.qlk", tree, read, kAccept).status, ReadStatus::Loaded);
    // A file that counts no records reads as an empty tree.
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(read, settings);
}

TEST(PasswordFile, RecordSizesFollowTheStringPrefixes) {
    const FileSettings settings = FileSettings::NewFile("", "", "");
    // The size of a file with no records, subtracted below to leave one record's bytes.
    const std::size_t header = SerializePasswordFile(RecordTree{}, settings).size();
    // These sizes follow from the hex lengths. A title of 0 characters gives 16 hex, 119 gives 240
    // and 120 gives 256, so in each case one to eight bytes are added up to a multiple of eight.
    // The 203 bytes are eleven 17-byte texts plus four 4-byte integers.
    const struct {
        std::size_t titleLength;
        std::size_t recordSize;
    } cases[] = {
        {0, 203},                       // eleven 16-character hex strings
        {119, 203 - 17 + 1 + 240},      // one-byte prefix
        {120, 203 - 17 + 3 + 256},      // three-byte prefix
        {32759, 203 - 17 + 3 + 65520},  // three-byte prefix, the last size
        {32760, 203 - 17 + 7 + 65536},  // seven-byte prefix
    };
    for (const auto& c : cases) {
        RecordTree tree;
        PasswordNode r;
        r.title.assign(c.titleLength, 't');
        // A lone record with no parent, so the file holds exactly one record after the header.
        InsertNode(tree, nullptr, r);
        const std::string bytes = SerializePasswordFile(tree, settings);
        EXPECT_EQ(bytes.size() - header, c.recordSize) << c.titleLength;
        RecordTree back;
        FileSettings s;
        // Reading back checks that the longer prefixes are parsed, not only written.
        ParsePasswordFile(bytes, "t", back, s, {});
        EXPECT_EQ(back.FirstRoot()->record().title.size(), c.titleLength);
    }
}

TEST(PasswordFile, ANestedTreeRoundTripsAndResavesByteIdentical) {
    TempDir dir;
    SampleTree s;
    // Puts C3 beside I4 under the root and nests C4, C5 and I5 below C2, five levels in all.
    Add(s.tree, s.I4->parent(), "C3", NodeKind::Category);
    TreeNode* deep = Add(s.tree, s.C2, "C4", NodeKind::Category);
    deep = Add(s.tree, deep, "C5", NodeKind::Category);
    Add(s.tree, deep, "I5", NodeKind::Item);
    // A master password with a non-ASCII byte, custom field names that are empty, hold a tab or
    // run to 200 characters, and a non-default colour must all come back unchanged.
    FileSettings settings = FileSettings::NewFile("m\xE4ster", "Pet?", "Rex");
    settings.customFieldNames = {"a", "", "c\td", std::string(200, 'n')};
    settings.itemColour = 0x00ABCDEF;
    WritePasswordFile(dir / "a.qlk", s.tree, settings);

    RecordTree back;
    FileSettings read;
    const ReadResult result = ReadPasswordFile(dir / "a.qlk", back, read, kAccept);
    EXPECT_EQ(result.status, ReadStatus::Loaded);
    EXPECT_EQ(result.misplacedRecords, 0u);
    EXPECT_EQ(read, settings);
    EXPECT_EQ(Shape(back.Top()), "R{C1{I1,I2},C2{I3,C4{C5{I5}}},I4,C3}");
    EXPECT_TRUE(SameSubtrees(back.Top(), s.tree.Top()));
    EXPECT_EQ(back.Count(), s.tree.Count());

    // Templates are the same files under another extension.
    WritePasswordFile(dir / "a.qlt", back, read);
    // Resaving what was read yields the first write's bytes, so a read keeps everything the writer
    // puts down.
    EXPECT_EQ(ReadWholeFile(dir / "a.qlt"), ReadWholeFile(dir / "a.qlk"));
}

TEST(PasswordFile, GroupNumbersAreAssignedOnDescent) {
    SampleTree s;
    // Default settings suffice, since only the group numbers are read back.
    const std::string bytes = SerializePasswordFile(s.tree, FileSettings{});
    // In pre-order R, C1, I1, I2, C2, I3, I4: the root is group 0 with parent -1, and the root's
    // children share group 1 with parent 0. Each category's children take the next unused number
    // on descent, 2 for C1's and 3 for C2's, with the category's group 1 as their parent.
    EXPECT_EQ(GroupNumbers(bytes), (std::vector<std::pair<int, int>>{
                                       {0, -1}, {1, 0}, {2, 1}, {2, 1}, {1, 0}, {3, 1}, {1, 0}}));
}

TEST(PasswordFile, ForeignGroupNumbersReadTheSameAndAreRenumberedOnWrite) {
    HandWrittenFile file(7);
    // Any integers serve as group numbers as long as each parent number names the group of a
    // record before it. The tree read matches the sample, and writing it gives the numbers
    // assigned on descent.
    file.Record(40, -1, "R", NodeKind::Root)
        .Record(-7, 40, "C1", NodeKind::Category)
        .Record(1000000, -7, "I1", NodeKind::Item)
        .Record(1000000, -7, "I2", NodeKind::Item)
        .Record(-7, 40, "C2", NodeKind::Category)
        .Record(3, -7, "I3", NodeKind::Item)
        .Record(-7, 40, "I4", NodeKind::Item);
    RecordTree tree;
    FileSettings settings;
    ParsePasswordFile(file.out.bytes(), "t", tree, settings, kAccept);
    SampleTree expected;
    EXPECT_TRUE(SameSubtrees(tree.Top(), expected.tree.Top()));
    EXPECT_EQ(SerializePasswordFile(tree, settings),
              SerializePasswordFile(expected.tree, settings));
}

TEST(PasswordFile, TopLevelRecordsMidFileMisplacedParentsAndTrailingBytes) {
    HandWrittenFile file(5);
    file.Record(0, -1, "R", NodeKind::Root)
        .Record(1, 0, "C", NodeKind::Category)
        .Record(0, -1, "Second root", NodeKind::Root)
        .Record(2, 9, "Lost parent", NodeKind::Item)
        .Record(1, 0, "Under second root", NodeKind::Item);
    // These bytes follow the five counted records; this test checks only the tree and the
    // misplaced count.
    file.out.WriteRaw("trailing bytes are not read");
    RecordTree tree;
    FileSettings settings;
    const ReadResult result = ParsePasswordFile(file.out.bytes(), "t", tree, settings, kAccept);
    // A second record with parent -1 becomes another top-level record, and the later parent 0
    // attaches to it as the latest record of group 0. The record whose parent 9 names no group
    // goes to the top level and is the one misplaced record.
    EXPECT_EQ(Shape(tree.Top()), "R{C},Second root{Under second root},Lost parent");
    EXPECT_EQ(result.misplacedRecords, 1u);
}

TEST(PasswordFile, DamageIsReportedWithWhatWasKeptAndNoRecordIsDropped) {
    // Five records as a writer puts them: a root and four items.
    const auto records = [](HandWrittenFile& file) -> HandWrittenFile& {
        file.Record(0, -1, "R", NodeKind::Root);
        for (const char* title : {"one", "two", "three", "four"})
            file.Record(1, 0, title, NodeKind::Item);
        return file;
    };
    // The same five records under a header whose count the caller sets.
    const auto withCount = [&](std::uint32_t count) {
        HandWrittenFile file(count);
        return std::string(records(file).out.bytes());
    };
    const auto withBadMasterPassword = [&] {
        HandWrittenFile file(5);
        std::string bytes = records(file).out.bytes();
        const std::string hex = EncryptField("pw");
        // Overwrites the first four hex characters of the stored master password with non-hex
        // letters; find stops at the first match, which lies in the header.
        bytes.replace(bytes.find(hex), 4, "zzzz");
        return bytes;
    };
    const auto withBadTitle = [&] {
        std::string bytes = withCount(5);
        const std::string hex = EncryptField("three");
        // Breaks the first two hex characters of the title three.
        bytes.replace(bytes.find(hex), 2, "G!");
        return bytes;
    };

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t records;    // what the read keeps
        const char* finding;    // a part of the one damage reported; none for a sound file
        std::string password;   // the master password read
    };
    // Every case keeps all five records, because a wrong count is reported rather than obeyed: a
    // count of 2 reports the 3 records after it. 0xFFFFFFFF read as signed is -1, and a master
    // password that is not hex reads as empty while the records still load.
    const Case cases[] = {
        {"sound", withCount(5), 5, nullptr, "pw"},
        {"count lowered", withCount(2), 5, "counts 2 record(s), but 3 more followed", "pw"},
        {"count negative", withCount(0xFFFFFFFF), 5, "negative record count (-1); the 5", "pw"},
        {"bytes after the records", withCount(5) + "garbage", 5, "7 byte(s) at the end", "pw"},
        {"a title that is not hex", withBadTitle(), 5, "1 text(s) are not valid hex", "pw"},
        {"a master password that is not hex", withBadMasterPassword(), 5,
         "master password is not valid hex", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordTree tree;
        FileSettings settings;
        const ReadResult result = ParsePasswordFile(c.bytes, "t", tree, settings, kAccept);
        EXPECT_EQ(tree.Count(), c.records);
        EXPECT_EQ(settings.masterPassword, c.password);
        if (c.finding == nullptr) {
            EXPECT_TRUE(result.damage.empty());
            continue;
        }
        ASSERT_EQ(result.damage.size(), 1u);
        EXPECT_NE(result.damage[0].find(c.finding), std::string::npos) << result.damage[0];
    }

    // A record after the count and bytes after it: both are told.
    RecordTree tree;
    FileSettings settings;
    // Count 4 with five records and 7 trailing bytes: the uncounted record is reported before the
    // trailing bytes.
    const ReadResult both =
        ParsePasswordFile(withCount(4) + "garbage", "t", tree, settings, kAccept);
    ASSERT_EQ(both.damage.size(), 2u);
    EXPECT_NE(both.damage[0].find("1 more followed"), std::string::npos) << both.damage[0];
    EXPECT_NE(both.damage[1].find("7 byte(s)"), std::string::npos) << both.damage[1];
}

TEST(PasswordFile, ALargeFileReadsInOrderAcrossRunsWithUncountedAndCutRecords) {
    // Records are read and deciphered in runs of a few hundred; a file of a thousand and more
    // crosses several runs, with categories and their items on either side of each boundary.
    constexpr int kCategories = 40;
    constexpr int kItemsEach = 30;
    // One root plus 40 categories of 31 records each gives 1 + 40 × 31 = 1241 records. The header
    // counts 700 of them, leaving 541 uncounted.
    constexpr int kRecords = 1 + kCategories * (1 + kItemsEach);
    constexpr int kCounted = 700;
    HandWrittenFile file(kCounted);
    file.Record(0, -1, "R", NodeKind::Root);
    int written = 1;
    for (int c = 0; c < kCategories; ++c) {
        file.Record(1, 0, "C" + std::to_string(c), NodeKind::Category);
        ++written;
        for (int i = 0; i < kItemsEach; ++i, ++written) {
            PasswordNode item = testing_support::Record("I" + std::to_string(written), NodeKind::Item);
            // Notes of 0 to 36 characters vary the record sizes, so run boundaries fall at no
            // fixed place within a record.
            item.notes = std::string(static_cast<std::size_t>(written % 37), 'n');
            // Each category's items get their own group, 2 + c, under parent group 1, the number
            // the categories share.
            file.Record(2 + c, 1, item);
        }
    }
    ASSERT_EQ(written, kRecords);
    std::string bytes = file.out.bytes();
    // One damaged text just past the first run, and a whole record cut short at the end.
    const std::string damaged = EncryptField("I520");
    // The first match is item 520's title; breaking its first two hex characters makes it read as
    // empty.
    bytes.replace(bytes.find(damaged), 2, "XY");
    HandWrittenFile extra(0);
    // The header-only size, so the slice below starts at the record.
    const std::size_t header = extra.out.bytes().size();
    extra.Record(2, 1, "cut", NodeKind::Item);
    // Only the first 60 bytes of a record, appended after all the others.
    const std::string cut = extra.out.bytes().substr(header, 60);
    bytes += cut;

    RecordTree tree;
    FileSettings settings;
    const ReadResult result = ParsePasswordFile(bytes, "t", tree, settings, kAccept);
    // The cut record adds nothing: exactly the 1241 whole records are kept.
    ASSERT_EQ(tree.Count(), static_cast<std::size_t>(kRecords));
    // Three findings, in this order: the uncounted records, the 60 trailing bytes of the cut
    // record, then the text that is not hex.
    ASSERT_EQ(result.damage.size(), 3u);
    const std::string uncounted = "counts 700 record(s), but " +
                                  std::to_string(kRecords - kCounted) + " more followed";
    EXPECT_NE(result.damage[0].find(uncounted), std::string::npos) << result.damage[0];
    EXPECT_NE(result.damage[1].find("60 byte(s) at the end"), std::string::npos)
        << result.damage[1];
    EXPECT_NE(result.damage[2].find("1 text(s)"), std::string::npos) << result.damage[2];

    // Every record under its parent, in file order, with its own texts.
    const TreeNode* root = tree.FirstRoot();
    ASSERT_EQ(root->childCount(), static_cast<std::size_t>(kCategories));
    // Numbers follow `written` above: the root is 1, each category takes the next number and its
    // items the following 30, so C0's items are I2 to I31.
    int number = 1;
    for (int c = 0; c < kCategories; ++c) {
        const TreeNode* category = root->child(static_cast<std::size_t>(c));
        EXPECT_EQ(category->record().title, "C" + std::to_string(c));
        ++number;
        ASSERT_EQ(category->childCount(), static_cast<std::size_t>(kItemsEach));
        for (int i = 0; i < kItemsEach; ++i, ++number) {
            const PasswordNode& item = category->child(static_cast<std::size_t>(i))->record();
            // Only item 520 reads with an empty title, and its notes still come back, so damage to
            // one text leaves the record's other texts whole.
            EXPECT_EQ(item.title, number == 520 ? "" : "I" + std::to_string(number));
            EXPECT_EQ(item.notes, std::string(static_cast<std::size_t>(number % 37), 'n'));
        }
    }
}

TEST(PasswordFile, EachStoredFieldOfARecordReadsByTheRulesOfOneField) {
    // Eleven stored texts of every kind side by side in one record, two of them in the UTF-16
    // form, which is converted while the record is read.
    const std::string three = EncryptField("a text of twenty-one");
    const std::string hex[11] = {
        three,
        three.substr(0, 20) + "G" + three.substr(21),  // not lowercase hex: empty
        EncryptField("pass\0word"s),                   // ends at the NUL
        three + "7",                                   // odd last character
        three + "0123",                                // incomplete last block
        "",
        EncryptField(std::string(300, 'n')),  // three-byte length prefix
        three.substr(0, 40),
        EncryptField("custom two"),
        three + "01x3",                         // bad character in the incomplete block: empty
        EncryptField(std::string(40000, 'w')),  // seven-byte length prefix
    };
    // Fields 3 and 8, the hint question and the second custom field, are stored in the UTF-16
    // form.
    const std::set<int> wide = {3, 8};
    HandWrittenFile file(1);
    // Group 0 and parent -1 are written by hand, not through Record, so that the texts can take
    // forms Record never writes.
    file.out.WriteInt(0);
    file.out.WriteInt(-1);
    for (int f = 0; f < 11; ++f) {
        // Icon and kind sit between the seven record texts and the four custom fields, so they go
        // in just before field 7.
        if (f == 7) {
            file.out.WriteInt(kItemIcon);
            file.out.WriteInt(static_cast<int>(NodeKind::Item));
        }
        if (wide.count(f)) {
            // A three-byte marker, then the length in characters, then each hex character followed
            // by a zero byte.
            file.out.WriteRaw("\xFF\xFE\xFF"s);
            file.out.WriteStringLength(hex[f].size());
            for (const char c : hex[f])
                file.out.WriteRaw(std::string{c, '\0'});
        } else {
            file.out.WriteString(hex[f]);
        }
    }

    RecordTree tree;
    FileSettings settings;
    ParsePasswordFile(file.out.bytes(), "t", tree, settings, kAccept);
    ASSERT_EQ(tree.Count(), 1u);
    const PasswordNode& r = tree.FirstRoot()->record();
    const std::string* read[11] = {&r.title,           &r.userName,        &r.password,
                                   &r.hintQuestion,    &r.hintAnswer,      &r.type,
                                   &r.notes,           &r.customFields[0], &r.customFields[1],
                                   &r.customFields[2], &r.customFields[3]};
    // Each field, narrow or UTF-16, reads as DecryptField reads the same hex, so both forms follow
    // the rules of one field.
    for (int f = 0; f < 11; ++f)
        EXPECT_EQ(*read[f], DecryptField(hex[f])) << "field " << f;
    EXPECT_EQ(r.title, "a text of twenty-one");
    EXPECT_EQ(r.userName, "");
    EXPECT_EQ(r.password, "pass");
    // The hint question is field 3: the odd last character is dropped, leaving the whole text.
    EXPECT_EQ(r.hintQuestion, "a text of twenty-one");
    EXPECT_EQ(r.notes, std::string(300, 'n'));
    // Forty hex characters are 20 bytes, of which two whole blocks, 16 characters, are deciphered.
    EXPECT_EQ(r.customFields[0], "a text of twenty");
    EXPECT_EQ(r.customFields[1], "custom two");
    EXPECT_EQ(r.customFields[2], "");
    EXPECT_EQ(r.customFields[3], std::string(40000, 'w'));
    EXPECT_EQ(r.icon, kItemIcon);
    EXPECT_EQ(r.kind, NodeKind::Item);
}

TEST(PasswordFile, ASaveOfManyPiecesWritesTheSerializedBytes) {
    TempDir dir;
    RecordTree tree;
    TreeNode* root = Add(tree, nullptr, "R", NodeKind::Root);
    // About 3 MiB of file, with records larger than a piece and records that straddle pieces.
    for (int i = 0; i < 200; ++i) {
        PasswordNode r = Record("item " + std::to_string(i), NodeKind::Item);
        // Every 50th record, four in all, holds 600000 characters of notes and the others 5000 or
        // more, so some records exceed a piece and others cross piece boundaries.
        r.notes.assign(i % 50 == 0 ? 600000 : 5000 + i, static_cast<char>('a' + i % 26));
        InsertNode(tree, root, r);
    }
    const FileSettings settings = FileSettings::NewFile("pw", "q", "a");
    const std::string expected = SerializePasswordFile(tree, settings);
    // 3 << 20 is 3 MiB.
    ASSERT_GT(expected.size(), 3u << 20);
    WritePasswordFile(dir / "big.qlk", tree, settings);
    // However the save splits the bytes, the file must equal the serialized bytes exactly.
    EXPECT_EQ(ReadWholeFile(dir / "big.qlk"), expected);
}

TEST(PasswordFile, CancellingThePromptLeavesTheTreeEmptyAndTheHeaderRead) {
    SampleTree s;
    const FileSettings stored = FileSettings::NewFile("secret", "Pet?", "Rex");
    const std::string bytes = SerializePasswordFile(s.tree, stored);
    RecordTree tree;
    // A record already in the tree, so the test can show that a cancelled read clears it.
    Add(tree, nullptr, "old content", NodeKind::Root);
    FileSettings settings;
    FileSettings seen;
    const ReadResult result =
        ParsePasswordFile(bytes, "t", tree, settings, [&](const FileSettings& f) {
            seen = f;
            // Declining the prompt cancels the read once the header has been parsed.
            return false;
        });
    EXPECT_EQ(result.status, ReadStatus::Cancelled);
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(seen, stored);
    // The settings read from the header are kept even though the records are not.
    EXPECT_EQ(settings, stored);
}

TEST(PasswordFile, EveryTruncationIsAnErrorThatLeavesNothingBehind) {
    SampleTree s;
    const FileSettings stored = FileSettings::NewFile("pw", "q", "a");
    const std::string bytes = SerializePasswordFile(s.tree, stored);
    // Cut within the header, or so short that the header's count of records cannot fit, the
    // bytes are not recognisably a password file at all; cut later, they are one that ends too
    // early.
    const std::size_t headerSize = SerializePasswordFile(RecordTree(), stored).size() +
                                   s.tree.Count() * PasswordFileReader::kMinRecordSize;
    FileSettings before;
    before.masterPassword = "the open file's";
    // headerSize adds, to the bare header, the least bytes each counted record could take; any
    // shorter length cannot meet the count. Every length from empty to one byte short is tried.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        RecordTree tree;
        Add(tree, nullptr, "old content", NodeKind::Root);
        FileSettings settings = before;
        try {
            ParsePasswordFile(std::string_view(bytes).substr(0, length), "/x/cut.qlk", tree,
                              settings, kAccept);
            ADD_FAILURE() << "no error at length " << length;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), length < headerSize ? StoreError::Code::NotPasswordFile
                                                    : StoreError::Code::EndOfFile)
                << length;
            // Each error carries the path given to the parse.
            EXPECT_EQ(e.path(), "/x/cut.qlk");
        }
        // On error the old tree is emptied, but the settings stay as they were.
        EXPECT_TRUE(tree.Empty()) << length;
        EXPECT_EQ(settings, before) << length;
    }
}

TEST(PasswordFile, ACountLargerThanTheRecordsIsAnError) {
    // A count above the records present throws whether it is off by one, huge, or has no record at
    // all behind it.
    const struct {
        std::uint32_t count;
        int records;
    } cases[] = {{2, 1}, {0x7FFFFFFF, 1}, {1000, 0}};
    for (const auto& c : cases) {
        HandWrittenFile file(c.count);
        for (int i = 0; i < c.records; ++i)
            file.Record(0, -1, "R", NodeKind::Root);
        RecordTree tree;
        FileSettings settings;
        bool asked = false;
        EXPECT_THROW(ParsePasswordFile(file.out.bytes(), "t", tree, settings,
                                       [&](const FileSettings&) { return asked = true; }),
                     StoreError);
        EXPECT_TRUE(tree.Empty());
    }
    // A count that is negative as a signed number means no records.
    HandWrittenFile negative(0xFFFFFFFF);
    RecordTree tree;
    FileSettings settings;
    EXPECT_EQ(ParsePasswordFile(negative.out.bytes(), "t", tree, settings, kAccept).status,
              ReadStatus::Loaded);
    EXPECT_TRUE(tree.Empty());
}

// A chain of `length` categories, each the only child of the one before.
std::string ChainFile(std::uint32_t length) {
    HandWrittenFile file(length);
    PasswordNode link;
    link.kind = NodeKind::Category;
    for (std::uint32_t i = 0; i < length; ++i)
        file.Record(static_cast<int>(i), static_cast<int>(i) - 1, link);
    return file.out.bytes();
}

std::size_t Levels(const RecordTree& tree) {
    std::size_t levels = 0;
    // Depth counts from 0 at the top, so `levels` is the deepest depth plus one.
    tree.ForEachPreOrder(
        [&](const TreeNode&, std::size_t depth) { levels = std::max(levels, depth + 1); });
    return levels;
}

TEST(PasswordFile, HostileFilesAreBoundedBeforeTheyAreTrusted) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir / "huge.qlk";
    {
        // Sparse: one byte past the limit, without taking the room on disk.
        std::FILE* f = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ftruncate lengthens the file without writing its bytes.
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(kMaxInputFileSize + 1)), 0);
        std::fclose(f);
    }
    WriteFileAtomically(dir / "deep.qlk", ChainFile(2500));
    HandWrittenFile countless(0x7FFFFFFF);
    countless.Record(0, -1, "R", NodeKind::Root);
    // A count of 0x7FFFFFFF with one record: the bytes cannot hold that many records.
    WriteFileAtomically(dir / "count.qlk", countless.out.bytes());
    WriteFileAtomically(dir / "text.csv", "Title,User,Password\r\nMail,bob,secret\r\n");

    struct Case {
        std::string path;
        std::optional<StoreError::Code> error;  // none: the file loads
        std::string message;                    // a part of the error's text
    };
    // Every error's text must contain the path as well as the message part given here.
    const Case cases[] = {
        {dir / "missing.qlk", StoreError::Code::OpenFailed, "No such file"},
        {dir / "", StoreError::Code::NotAFile, "it is a directory"},
        {fifo, StoreError::Code::NotAFile, "it is a pipe"},  // would block if it were opened
        {"/dev/zero", StoreError::Code::NotAFile, "it is a device"},
        {huge, StoreError::Code::TooLarge, "256.0 MiB; files of up to 256.0 MiB are read"},
        {dir / "count.qlk", StoreError::Code::NotPasswordFile, "counts 2147483647 records"},
        {dir / "text.csv", StoreError::Code::NotPasswordFile,
         "is not a Quillock password file, or it is damaged"},
        {dir / "deep.qlk", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        RecordTree tree;
        FileSettings settings;
        try {
            ReadPasswordFile(c.path, tree, settings, kAccept);
            // Reaching this line means the read succeeded, which only the deep chain expects.
            EXPECT_FALSE(c.error) << c.path;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), c.error) << c.path << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }

    // Every level past the limit starts again at the top, with the rest of the chain below it;
    // nothing is lost and nothing lies deeper than the limit.
    RecordTree tree;
    FileSettings settings;
    const ReadResult deep = ReadPasswordFile(dir / "deep.qlk", tree, settings, kAccept);
    // The 2500 records are kept as three top-level chains, two of them restarted. No chain lies
    // deeper than kMaxTreeDepth, and at least one reaches it.
    EXPECT_EQ(tree.Count(), 2500u);
    EXPECT_EQ(Levels(tree), kMaxTreeDepth);
    EXPECT_EQ(tree.Top()->childCount(), 3u);
    EXPECT_EQ(deep.tooDeepRecords, 2u);
    EXPECT_EQ(deep.misplacedRecords, 0u);
    // The result also carries the identity of the file it read, equal to ReadFileIdentity on the
    // same path.
    EXPECT_EQ(deep.identity, ReadFileIdentity(dir / "deep.qlk"));
}

TEST(PasswordFile, ReadingAndWritingUseTheKeyedCipherWithoutKeyingAgain) {
    TempDir dir;
    SampleTree s;
    // The cipher is keyed once here, before the count is taken as the baseline.
    const FieldCipher cipher("a key from the settings");
    const auto before = Blowfish::KeyScheduleCount();
    WritePasswordFile(dir / "k.qlk", s.tree, FileSettings{}, cipher);
    RecordTree back;
    FileSettings settings;
    ReadPasswordFile(dir / "k.qlk", back, settings, kAccept, cipher);
    // Neither the write nor the read scheduled a key of its own, so both used the given cipher.
    EXPECT_EQ(Blowfish::KeyScheduleCount(), before);
    EXPECT_TRUE(SameSubtrees(back.Top(), s.tree.Top()));
}

}  // namespace
}  // namespace quillock
