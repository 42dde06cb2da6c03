// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "cli/CliError.h"
#include "cli/OutputBuffer.h"
#include "cli/TextCodec.h"
#include "store/CodePage.h"
#include "store/JsonWriter.h"

namespace quillock::cli::testing_support {
namespace {

// Builds a bare record of kind Root with only its title set; every other field keeps
// PasswordNode's defaults, which the expected JSON below shows as empty strings and zeros for this
// node.
PasswordNode Root(const std::string& title) {
    PasswordNode r;
    r.title = title;
    r.kind = NodeKind::Root;
    return r;
}

// Exports one file through the command line and compares the whole JSON text, so any change to key
// order, spacing, escaping or code page conversion fails here.
TEST(JsonExport, EveryFieldEscapedAndConverted) {
    TempDir dir;
    const std::string file = dir / "f.qlk";
    {
        RecordTree tree;
        PasswordNode root = Root("R");
        // The root's own custom field values, which the JSON lists on the root record, while the
        // settings' customFieldNames stay "Custom 1" to "Custom 4".
        root.customFields = {"Account", "", "", ""};
        TreeNode* r = InsertNode(tree, nullptr, root);
        // The title holds a quote, a backslash and a slash, the user name a high byte and the
        // password a control byte, so one record covers each escaping path.
        PasswordNode item = Item("Q\"u\\o/te", "Caf\xE9", "p\x01w");
        item.hintAnswer = "ha";
        item.type = "\x80uro";
        item.notes = "a\r\nb\tc";
        item.customFields = {"1", "", "", "\x1F"};
        InsertNode(tree, r, item);
        InsertNode(tree, r, Category("C"));
        // The expected JSON carries the hint question, escaped, but neither the master password
        // nor the hint answer given here.
        FileSettings settings = FileSettings::NewFile("master-pw", "Frage \"1\"?", "HINT-ANSWER");
        // Written out as a plain decimal: 0x00FFFFFF is the 16777215 in the expected
        // categoryColour.
        settings.categoryColour = 0x00FFFFFF;
        WritePasswordFile(file, tree, settings);
    }

    // The master password goes in on standard input, ended by a newline.
    const RunResult r = RunCli({"export", file, "--format", "json"}, "master-pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              R"({"settings": {"signature": "Quillock", "version": 1080033280, )"
              R"("hintQuestion": "Frage \"1\"?", )"
              R"("customFieldNames": ["Custom 1", "Custom 2", "Custom 3", "Custom 4"], )"
              R"("rootColour": 255, "categoryColour": 16777215, "itemColour": 0}, )"
              R"("tree": [{"title": "R", "userName": "", "password": "", "hintQuestion": "", )"
              R"("hintAnswer": "", "type": "", "notes": "", "icon": 0, "kind": 0, )"
              R"("customFields": ["Account", "", "", ""], "children": [)"
              R"({"title": "Q\"u\\o/te", "userName": "Café", "password": "p\u0001w", )"
              R"("hintQuestion": "", "hintAnswer": "ha", "type": "€uro", )"
              R"("notes": "a\u000d\u000ab\u0009c", "icon": 11, "kind": 2, )"
              R"("customFields": ["1", "", "", "\u001f"], "children": []}, )"
              R"({"title": "C", "userName": "", "password": "", "hintQuestion": "", )"
              R"("hintAnswer": "", "type": "", "notes": "", "icon": 34, "kind": 1, )"
              R"("customFields": ["", "", "", ""], "children": []}]}]})"
              "\n");
}

// Builds a single chain of nodes and checks that the writer emits every level and closes each one.
TEST(JsonExport, NestingAHundredThousandDeep) {
    constexpr std::size_t kDepth = 100000;
    RecordTree tree;
    TreeNode* node = InsertNode(tree, nullptr, Root("R"));
    // Starts at 1 because the root is the first level, so the chain has exactly kDepth nodes.
    for (std::size_t i = 1; i < kDepth; ++i)
        node = InsertNode(tree, node, Category("c"));

    char* data = nullptr;
    std::size_t size = 0;
    // POSIX open_memstream gives a FILE that writes into a growing heap buffer; data and size are
    // only valid once the stream is flushed or closed.
    std::FILE* sink = open_memstream(&data, &size);
    ASSERT_NE(sink, nullptr);
    {
        const TextCodec codec(CodePage::Default());
        OutputBuffer out(sink);
        // The writer gets the code page, the buffer's text target and a callback that calls
        // out.Collected(), and is used straight from the temporary.
        JsonWriter(codec.codePage(), out.text(), [&] { out.Collected(); })
            .Write(tree, FileSettings{});
        // Flushes before fclose so the whole document reaches the memory stream.
        out.Flush();
    }
    // Closing fixes data and size; the buffer belongs to the caller, so it is freed once copied
    // into json.
    std::fclose(sink);
    const std::string json(data, size);
    std::free(data);

    // Each node, root included, opens one "children" array, so the count must be exactly kDepth.
    std::size_t opened = 0;
    for (std::size_t at = json.find("\"children\": ["); at != std::string::npos;
         at = json.find("\"children\": [", at + 1))
        ++opened;
    EXPECT_EQ(opened, kDepth);
    std::string closing;
    // One "]}" per node closes its children array and its object, plus one more for the tree array
    // and the outer object: 100000 + 1 = 100001 pairs, 200002 characters.
    for (std::size_t i = 0; i <= kDepth; ++i)
        closing += "]}";
    // Guards the substr below against an output shorter than the expected ending.
    ASSERT_GE(json.size(), closing.size() + 1);
    // The document must end with all closers in one run, followed by a single newline.
    EXPECT_EQ(json.substr(json.size() - closing.size() - 1), closing + "\n");
}

// The six text columns of an item, compared as a whole by the defaulted operator==.
struct Columns {
    std::string title, userName, password, hintQuestion, hintAnswer, notes;
    bool operator==(const Columns&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print Columns in failure
// messages.
void PrintTo(const Columns& c, std::ostream* os) {
    *os << "[" << c.title << "|" << c.userName << "|" << c.password << "|" << c.hintQuestion << "|"
        << c.hintAnswer << "|" << c.notes << "]";
}

// The six columns of every item, in file order.
std::vector<Columns> ItemsOf(const RecordTree& tree) {
    std::vector<Columns> items;
    tree.ForEachPreOrder([&](const TreeNode& n, std::size_t) {
        const PasswordNode& r = n.record();
        if (r.kind == NodeKind::Item)
            items.push_back(
                {r.title, r.userName, r.password, r.hintQuestion, r.hintAnswer, r.notes});
    });
    return items;
}

// Every record below `node` with its depth, in tree order.
std::vector<std::pair<std::size_t, PasswordNode>> RecordsBelow(const TreeNode& node,
                                                               std::size_t depth = 0) {
    // Depth first: each child comes before its own descendants, direct children have depth 0, and
    // node itself is left out. For R holding Web/Mail (with Mail, and Deep holding Bank) and Solo,
    // the order is Web/Mail 0, Mail 1, Deep 1, Bank 2, Solo 0.
    std::vector<std::pair<std::size_t, PasswordNode>> records;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        records.emplace_back(depth, node.child(i)->record());
        for (auto& below : RecordsBelow(*node.child(i), depth + 1))
            records.push_back(std::move(below));
    }
    return records;
}

// Exports to CSV, imports that CSV into a new file, and requires the same records, depths and
// order as the original.
TEST(CsvExport, ImportingTheExportGivesTheSameRecords) {
    TempDir dir;
    const std::string file = dir / "f.qlk";
    {
        RecordTree tree;
        TreeNode* r = InsertNode(tree, nullptr, Root("R"));
        // A slash in a title; the group path in the CSV writes it as \/ so it is not read as a
        // separator.
        PasswordNode webCategory = Category("Web/Mail");
        webCategory.customFields = {"PIN", "", "", ""};
        TreeNode* web = InsertNode(tree, r, webCategory);
        // A comma and quotes in the title; inside the quoted CSV field each quote is doubled.
        PasswordNode mail = Item("Mail, \"Inc\"", "me", "p\xE4sswort");
        mail.hintQuestion = "Q?";
        mail.hintAnswer = "A";
        mail.notes = "notes, with, commas\r\nand a second line";
        mail.type = "Web";
        mail.customFields = {"1234", "", "", ""};
        InsertNode(tree, web, mail);
        TreeNode* deep = InsertNode(tree, web, Category("Deep"));
        // Blanks around a title, which the round trip must keep.
        InsertNode(tree, deep, Item(" Bank ", "", "123"));
        InsertNode(tree, r, Item("Solo", "s\xF3"));
        WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));
    }

    const RunResult exported = RunCli({"export", file, "--format", "csv"}, "pw\n");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    // A header, every field quoted, the category path, line breaks kept inside the quotes.
    EXPECT_EQ(exported.out.substr(0, exported.out.find("\r\n")),
              R"("Group","Title","Username","Password","Notes","Hint Question","Hint Answer",)"
              R"("Type","Icon","Record","Field 1","Field 2","Field 3","Field 4")");
    // Checks the Mail row: escaped group path, doubled quotes, the converted password and the
    // notes' CRLF kept inside the quotes, followed by the hint question.
    EXPECT_NE(exported.out.find(R"("R/Web\/Mail","Mail, ""Inc""","me","pässwort",)"
                                R"("notes, with, commas)" "\r\n" R"(and a second line","Q?")"),
              std::string::npos)
        << exported.out;

    const std::string csv = dir / "export.csv";
    const std::string copy = dir / "copy.qlk";
    WriteFileAtomically(csv, exported.out);
    // The file to import into; its new password goes in twice on standard input.
    ASSERT_EQ(RunCli({"create", copy, "--legacy"}, "pw\npw\n").status, 0);
    const RunResult imported = RunCli({"import", copy, "--from", csv}, "pw\n");
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    const auto original = ReadStored(file);
    const auto back = ReadStored(copy);
    // The exported root comes back as a category below the new file's root.
    const TreeNode* backRoot = back->tree.FirstRoot()->child(0);
    ASSERT_NE(backRoot, nullptr);
    PasswordNode expected = original->tree.FirstRoot()->record();
    // Only the kind differs from the original root; every other field must survive the trip.
    expected.kind = NodeKind::Category;
    EXPECT_EQ(backRoot->record(), expected);
    // Comparing all descendants with their depths also catches a moved or reordered record.
    EXPECT_EQ(RecordsBelow(*backRoot), RecordsBelow(*original->tree.FirstRoot()));
}

// Output that cannot be written exactly is still written, named on standard error, and turns the
// exit status into 3.
TEST(CsvExport, NamesWhatItCannotWriteExactlyAndExitsWith3) {
    TempDir dir;
    const std::string file = dir / "f.qlk";
    {
        RecordTree tree;
        TreeNode* r = InsertNode(tree, nullptr, Root("R"));
        const auto add = [&](const std::string& title, const std::string& notes) {
            PasswordNode item = Item(title);
            item.notes = notes;
            InsertNode(tree, r, item);
        };
        add("a,b", "");              // commas, line breaks, blanks and lone CRs are kept
        add("lines", "one\r\ntwo");
        add(" padded", "");
        add("cr", "a\rb");
        add("undefined \x81", "");   // U+FFFD, which the code page cannot take back
        WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));
    }
    const RunResult r = RunCli({"export", file, "--format", "csv"}, "pw\n");
    // 3 even though the export went through; the rows checked below must still be in the output.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find(R"("R","a,b",)"), std::string::npos);
    EXPECT_NE(r.out.find("\"one\r\ntwo\""), std::string::npos);
    EXPECT_NE(r.out.find("\"a\rb\""), std::string::npos);
    // The warning names the record by group path and title, with the byte shown as U+FFFD, and
    // says how it was written.
    EXPECT_EQ(r.err,
              "quillock-cli: warning: R/undefined \uFFFD: holds bytes the file's code page leaves "
              "undefined, written as U+FFFD\n");
}

// Only a regular file given by --output may take XLSX; each argument list below is refused as a
// usage error.
TEST_F(CliTest, XlsxGoesOnlyToAFileOfItsOwn) {
    const std::string out = dir / "out.xlsx";
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {"--format", "xlsx"},
             {"--format", "xlsx", "--output", "-"},
             {"--format", "xlsx", "--output", "/dev/null"},
             {"--format", "xls", "--output", out},
         }) {
        std::vector<std::string> args{"export", file};
        args.insert(args.end(), options.begin(), options.end());
        // No password is given: the arguments are refused before one is asked for.
        const RunResult r = Run(args, "");
        // The format name is printed with the error so a failing case can be told apart.
        EXPECT_EQ(r.status, kExitUsage) << options[1] << " " << r.err;
        EXPECT_EQ(r.out, "");
    }
    // None of the refused runs may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // A directory that is not there fails before the password is asked for, too.
    const RunResult missing =
        Run({"export", file, "--format", "xlsx", "--output", dir / "missing/out.xlsx"}, "");
    // A general failure rather than a usage error, though still raised before any password is
    // read.
    EXPECT_EQ(missing.status, kExitFailure);
    EXPECT_NE(missing.err.find("is not a directory this user may write to"), std::string::npos)
        << missing.err;
}

// Writes keepass-xml once to a file and once to standard output and requires owner-only
// permissions and identical bytes.
TEST_F(CliTest, OtherFormatsGoToStandardOutputOrAFileForItsOwnerOnly) {
    const std::string out = dir / "out.xml";
    const RunResult toFile = Run({"export", file, "--format", "keepass-xml", "--output", out});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_FALSE(IsReadableByOthers(out));
    const RunResult toOut = Run({"export", file, "--format", "keepass-xml"});
    ASSERT_EQ(toOut.status, 0) << toOut.err;
    // The file written above and the standard output must match byte for byte.
    EXPECT_EQ(toOut.out, ReadWholeFile(out));
    EXPECT_TRUE(toOut.out.starts_with("<?xml")) << toOut.out;
}

TEST_F(CliTest, XlsxWrittenForItsOwnerOnly) {
    const std::string out = dir / "out.xlsx";
    const RunResult wrong = Run({"export", file, "--format", "xlsx", "--output", out}, "nope\n");
    EXPECT_EQ(wrong.status, kExitWrongPassword);
    // The directory still holds just one entry, so the failed run left no out.xlsx, whole or
    // partial.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / ""), {}), 1);

    // The short -o form of --output.
    const RunResult r = Run({"export", file, "--format", "xlsx", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // XLSX is a ZIP archive, so the file must start with the ZIP local file header signature.
    EXPECT_EQ(ReadWholeFile(out).substr(0, 4), std::string("PK\x03\x04"));
    // Exactly owner read and write, that is 0600, with no group or other bits.
    EXPECT_EQ(std::filesystem::status(out).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace quillock::cli::testing_support
