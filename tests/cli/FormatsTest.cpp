// SPDX-License-Identifier: GPL-3.0-or-later
// import --from and export in other managers' formats, end to end; the round trip through
// KeePassXC's own command-line tool runs where it is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "store/AtomicFile.h"

namespace quillock::cli::testing_support {
namespace {

// The round-trip test skips itself when no program is at this path.
constexpr const char* kKeePassXcCli = "/usr/bin/keepassxc-cli";

// Reads a fixture from the directory the build passes in as QUILLOCK_STORE_FIXTURES.
std::string Fixture(const std::string& name) {
    return ReadWholeFile(std::string(QUILLOCK_STORE_FIXTURES) + "/" + name);
}

// Every record below `node` with its depth, in tree order.
std::vector<std::pair<std::size_t, PasswordNode>> RecordsBelow(const TreeNode& node,
                                                               std::size_t depth = 0) {
    // The same walk as in the CSV export test: children in order, each before its descendants,
    // depth 0 for direct children, node itself left out.
    std::vector<std::pair<std::size_t, PasswordNode>> records;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        records.emplace_back(depth, node.child(i)->record());
        for (auto& below : RecordsBelow(*node.child(i), depth + 1))
            records.push_back(std::move(below));
    }
    return records;
}

// A sealed file keeps every text of another manager's export as it was.
TEST_F(CliTest, AnImportIntoASealedFileKeepsNonLatinTexts) {
    // Copies the fixture into the test's own directory before importing it.
    const std::string xml = dir / "export.xml";
    WriteFileAtomically(xml, Fixture("keepassxc-export.xml"));
    // Sealing first is what lets the non-Latin title in; the next test imports the same fixture
    // into an unsealed file and has that record refused.
    ASSERT_EQ(Run({"seal", file}).status, 0);
    const RunResult r = Run({"import", file, "--from", xml});
    EXPECT_EQ(r.status, 3) << r.err;  // the recycle bin and the history are left out
    // No record is reported as not imported, unlike the unsealed import below.
    EXPECT_EQ(r.out.find("Not imported"), std::string::npos) << r.out;
    // The title under Work must be listed with exactly these bytes.
    EXPECT_EQ(Run({"ls", file, "/Passwords/Email/Work"}).out,
              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xBF\xE3\x82\xA4\xE3\x83"
              "\x88\xE3\x83\xAB\n");
}

TEST_F(CliTest, AnImportThatLeftSomethingOutSaysWhatAndExitsWith3) {
    const std::string xml = dir / "export.xml";
    WriteFileAtomically(xml, Fixture("keepassxc-export.xml"));
    // --into places the imported tree below /Email instead of at the root.
    const RunResult r = Run({"import", file, "--from", xml, "--into", "/Email"});
    EXPECT_EQ(r.status, 3) << r.err;
    // The summary counts four records and names the detected format and the target group.
    EXPECT_NE(r.out.find("Imported 4 record(s) from '" + xml + "' (KeePass 2 XML) into '/Email'"),
              std::string::npos)
        << r.out;
    // The unsealed file's code page, named in the message, cannot hold this title, so the record
    // is skipped and named by its path in the source.
    EXPECT_NE(r.out.find("Not imported: /Passwords/Email/Work/日本語のタイトル: it holds characters "
                         "that the file's code page (WINDOWS-1252) cannot store"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Left out: the recycle bin"), std::string::npos) << r.out;
    // The import's top group, Passwords, must sit below Email in the stored file.
    const auto stored = ReadStored(file);
    const TreeNode* email = ChildTitled(stored->tree.FirstRoot(), "Email");
    ASSERT_NE(ChildTitled(email, "Passwords"), nullptr);

    // A complete import exits with 0.
    const std::string chrome = dir / "chrome.csv";
    // A minimal CSV with a header and one row that imports in full, so the status is 0.
    WriteFileAtomically(chrome, "name,url,username,password,note\nsite,https://x,me,pw,\n");
    const RunResult complete = Run({"import", file, "--from", chrome});
    EXPECT_EQ(complete.status, 0) << complete.out << complete.err;
}

TEST_F(CliTest, AKeePassDatabaseIsRefusedWithWhatToDo) {
    const std::string kdbx = dir / "vault.kdbx";
    // Only these twelve bytes are written, and they are enough for the import to recognise the
    // file and refuse it.
    WriteFileAtomically(kdbx, std::string("\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5\x01\x00\x04\x00", 12));
    const std::string before = ReadWholeFile(file);
    const RunResult r = Run({"import", file, "--from", kdbx});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("This is a KeePass database. Export it from KeePassXC or KeePass as XML "
                         "(File > Export) and import that file."),
              std::string::npos)
        << r.err;
    // The refused import leaves the target file byte for byte unchanged.
    EXPECT_EQ(ReadWholeFile(file), before);
}

// A file through KeePass 2 XML, KeePassXC's import into a database and its XML export, and back:
// every record with all its fields.
TEST(KeePassXcRoundTrip, GivesBackEveryFieldOfEveryRecord) {
    // Skips rather than fails where keepassxc-cli is missing.
    if (!std::filesystem::exists(kKeePassXcCli))
        GTEST_SKIP() << "keepassxc-cli is not installed; the round trip through it is not tested";
    TempDir dir;
    const std::string file = dir / "f.qlk";
    {
        RecordTree tree;
        PasswordNode root = Root("Root");
        // Root custom field names, one of them "Title" like a standard field, one left blank.
        root.customFields = {"PIN", "TOTP", "", "Title"};
        TreeNode* r = InsertNode(tree, nullptr, root);
        // Characters that need escaping in CSV and XML, plus a high byte in the password.
        PasswordNode mail = Item("Mail, \"Inc\" <x> & y", "me", "p\xE4ss\"w,1");
        mail.hintQuestion = "Pet?";
        mail.hintAnswer = "Rex";
        mail.type = "Web";
        // Leading blanks on the second line and a trailing CRLF, which must survive both XML
        // trips.
        mail.notes = "line one\r\n  line two\r\n";
        mail.icon = 5;
        mail.customFields = {"1234", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV", "three",
                             "clashes"};
        InsertNode(tree, r, mail);
        // The second argument gives the category its custom field names, here with "Account"
        // twice.
        PasswordNode work = Category("Work/Office", {"", "Account", "Account", ""});
        work.notes = "category notes";
        work.icon = 40;
        TreeNode* w = InsertNode(tree, r, work);
        PasswordNode intranet = Item("Intranet", "u", "");
        intranet.customFields = {"a", "b", "c", "d"};
        InsertNode(tree, w, intranet);
        InsertNode(tree, w, Category("Empty"));
        WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));
    }
    const std::string xml = dir / "out.xml";
    const RunResult exported = RunCli({"export", file, "--format", "keepass-xml", "-o", xml}, "pw\n");
    ASSERT_EQ(exported.status, 0) << exported.err;

    const std::string kdbx = dir / "db.kdbx";
    // KeePassXC builds a database from the XML; the password goes in twice on standard input.
    const RunResult imported = RunProgram(kKeePassXcCli, {"import", "-p", xml, kdbx}, "pw\npw\n");
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    // The database is exported again as XML on standard output, saved as back.xml for the import.
    const RunResult again = RunProgram(kKeePassXcCli, {"export", "-f", "xml", kdbx}, "pw\n");
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string back = dir / "back.xml";
    WriteFileAtomically(back, again.out);

    const std::string copy = dir / "copy.qlk";
    ASSERT_EQ(RunCli({"create", copy, "--legacy"}, "pw\npw\n").status, 0);
    const RunResult read = RunCli({"import", copy, "--from", back}, "pw\n");
    ASSERT_EQ(read.status, 0) << read.out << read.err;

    const auto original = ReadStored(file);
    const auto result = ReadStored(copy);
    // The exported root comes back as a category, as every imported file's root does.
    const TreeNode* backRoot = result->tree.FirstRoot()->child(0);
    ASSERT_NE(backRoot, nullptr);
    PasswordNode expected = original->tree.FirstRoot()->record();
    expected.kind = NodeKind::Category;
    // Only the kind differs from the original root.
    EXPECT_EQ(backRoot->record(), expected);
    // Every record below the root must match, depths and order included.
    EXPECT_EQ(RecordsBelow(*backRoot), RecordsBelow(*original->tree.FirstRoot()));
}

}  // namespace
}  // namespace quillock::cli::testing_support
