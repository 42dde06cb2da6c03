// SPDX-License-Identifier: GPL-3.0-or-later
// Imports from other managers' exports and exports to them: the format table, detection by
// content, every reader on real or documented files, and round trips through the writers.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "TreeFixtures.h"
#include "store/CsvTable.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/KeePassXml.h"
#include "store/PasswordFile.h"
#include "store/QuillockCsv.h"
#include "store/StoreError.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

using namespace testing_support;

// Fixtures are read from the directory in the QUILLOCK_STORE_FIXTURES macro, in binary mode. A
// file that cannot be opened gives an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(QUILLOCK_STORE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An open file with only its root, to import into.
struct OpenFile {
    FileSession session;
    // The session is opened with a single Root-kind record, which imports are placed under.
    TreeNode* root = Add(session, nullptr, "Open", NodeKind::Root);

    ImportReport Import(std::string_view bytes, const char* formatId = nullptr) {
        FormatImportSource source;
        source.path = "source";
        // A null format leaves the choice to detection by content. An id that FormatTable::Find
        // does not know also gives null.
        source.format = formatId ? FormatTable::Find(formatId) : nullptr;
        return ImportFormatBytes(bytes, source, session, root);
    }
    // The record at a path of titles below the root; nullptr when there is none.
    const TreeNode* At(const std::vector<std::string>& titles) const {
        // The walk goes one title per level and takes the first child with a matching title, so
        // among duplicate titles the first wins.
        const TreeNode* node = root;
        for (const std::string& title : titles) {
            const TreeNode* found = nullptr;
            for (std::size_t i = 0; i < node->childCount() && !found; ++i)
                if (node->child(i)->record().title == title)
                    found = node->child(i);
            if (!found)
                return nullptr;
            node = found;
        }
        return node;
    }
};

TEST(FormatTable, IdsAreUniqueAndEveryFormatReadsOrWrites) {
    std::set<std::string_view> ids;
    for (const InterchangeFormat& format : FormatTable::All()) {
        // set::insert returns false in .second for an id already seen.
        EXPECT_TRUE(ids.insert(format.id).second) << format.id;
        EXPECT_TRUE(format.CanImport() || format.CanExport()) << format.id;
        EXPECT_FALSE(format.extensions.empty()) << format.id;
    }
    // The filter text is the format's name followed by its extensions in parentheses.
    EXPECT_EQ(FormatTable::Find("keepass-xml")->FileFilter(), "KeePass 2 XML (*.xml)");
    EXPECT_EQ(FormatTable::Find("nothing"), nullptr);
}

TEST(FormatTable, DetectsByContent) {
    TempDir dir("quillock-formats");
    RecordTree tree;
    Add(tree, nullptr, "R", NodeKind::Root);
    // A freshly written legacy file supplies real file bytes for the "quillock" case.
    const std::string legacy = dir / "legacy.qlk";
    WritePasswordFile(legacy, tree, FileSettings::NewFile("pw", "", ""));
    std::ifstream in(legacy, std::ios::binary);
    const std::string legacyBytes((std::istreambuf_iterator<char>(in)), {});

    // The cases cover several inputs. An XML declaration after a byte-order mark, with a comment
    // before the root, is still KeePass XML. JSON with a leading space is still detected. Exact
    // export header lines are told apart. A partial header or empty input falls back to "comma".
    const std::pair<std::string, const char*> cases[] = {
        {legacyBytes, "quillock"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- x -->\n<KeePassFile/>", "keepass-xml"},
        {" {\"encrypted\": false, \"items\": []}", "bitwarden-json"},
        {Fixture("keepassxc-export.csv"), "keepassxc-csv"},
        {"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
         "login_password,login_totp\r\n", "bitwarden-csv"},
        {"name,url,username,password,note\n", "chrome-csv"},
        {"Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n", "1password-csv"},
        {"\"Group\",\"Title\",\"Username\",\"Password\",\"Notes\",\"Hint Question\","
         "\"Hint Answer\",\"Type\",\"Icon\",\"Record\",\"Field 1\",\"Field 2\",\"Field 3\","
         "\"Field 4\"\r\n", "csv"},
        {"Mail,me,pw,,,notes\r\n", "comma"},
        {"Mail\tme\tpw\r\n", "tab"},
        {"name,url\n", "comma"},  // a header nobody writes is a line like any other
        {"", "comma"},
    };
    for (const auto& [bytes, id] : cases)
        EXPECT_EQ(FormatTable::Detect(bytes, "f").id, id) << bytes.substr(0, 40);
}

TEST(FormatTable, RefusesDatabasesAndArchivesWithAMessage) {
    // The explicit lengths 12 and 6 are needed because the literals hold zero bytes, where
    // std::string would otherwise stop.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5\x01\x00\x04\x00", 12),
         std::string(FormatTable::kKdbxMessage)},
        {std::string("PK\x03\x04\x14\x00", 6), "zip archive"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            FormatTable::Detect(bytes, "vault");
            ADD_FAILURE() << message;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::BadFormat);
            // Each refusal is a BadFormat error whose message holds the expected text.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// The same database exported by keepassxc-cli as XML and as CSV: a root group "Passwords"
// with an entry holding quotes, commas, a two-line note, custom attributes, tags, a one-time
// code and an earlier version; "Email/Work" below it with a Japanese title; and an entry in the
// recycle bin.
TEST(KeePassXcExports, ImportWithEveryFieldInPlace) {
    // The same database is checked as XML and as CSV. The expected format id follows the file's
    // extension.
    for (const char* name : {"keepassxc-export.xml", "keepassxc-export.csv"}) {
        SCOPED_TRACE(name);
        OpenFile open;
        const ImportReport report = open.Import(Fixture(name));
        const bool xml = std::string(name).ends_with(".xml");
        EXPECT_EQ(report.format, xml ? "keepass-xml" : "keepassxc-csv");

        const TreeNode* passwords = open.At({"Passwords"});
        ASSERT_NE(passwords, nullptr);
        EXPECT_EQ(passwords->kind(), NodeKind::Category);
        // A title with quotes and a comma must survive each format's quoting.
        const TreeNode* bank = open.At({"Passwords", "Bank \"One\", Ltd"});
        ASSERT_NE(bank, nullptr);
        const PasswordNode& r = bank->record();
        EXPECT_EQ(r.kind, NodeKind::Item);
        EXPECT_EQ(r.userName, "alice");
        EXPECT_EQ(r.password, "p,w\"1");
        // Line breaks in notes come back as CRLF. starts_with allows for the imported-fields text
        // that may follow.
        EXPECT_TRUE(r.notes.starts_with("first line\r\nsecond line")) << r.notes;
        // Other strings fill the category's custom fields in the order met.
        const auto& names = passwords->record().customFields;
        const auto field = [&](const std::string& fieldName) {
            const auto it = std::find(names.begin(), names.end(), fieldName);
            return it == names.end() ? std::string("<none>")
                                     : r.customFields[static_cast<std::size_t>(it - names.begin())];
        };
        EXPECT_EQ(field("URL"), "https://bank.example");
        const std::optional<SecretString> totp = TotpField::Find(*bank);
        ASSERT_TRUE(totp.has_value());
        // The imported one-time code field must give the fixture's expected code at time 59.
        EXPECT_EQ(TotpSettings::FromUri(totp->view()).CodeAt(59), "996554");
        if (xml) {
            EXPECT_EQ(field("Account"), "12345");
            EXPECT_EQ(field("PIN"), "0000");
            EXPECT_NE(r.notes.find("----- Imported fields -----\r\nTags: important, money"),
                      std::string::npos)
                << r.notes;
        }
        // Groups nest; the title the code page cannot hold is named, not dropped silently.
        ASSERT_NE(open.At({"Passwords", "Email", "Work"}), nullptr);
        EXPECT_EQ(open.At({"Passwords", "Email", "Work"})->childCount(), 0u);
        // One entry is skipped because its title cannot be held in WINDOWS-1252. The report names
        // its full path and the code page.
        ASSERT_EQ(report.skippedRecords.size(), 1u);
        EXPECT_NE(report.skippedRecords[0].find("/Passwords/Email/Work/日本語のタイトル"),
                  std::string::npos);
        EXPECT_NE(report.skippedRecords[0].find("WINDOWS-1252"), std::string::npos);
        // The recycle bin stays out, and so does the history; both are said.
        EXPECT_EQ(open.At({"Passwords", "Recycle Bin"}), nullptr);
        EXPECT_EQ(open.At({"Passwords", "Email", "Mail, Inc"}), nullptr);
        std::string lost;
        for (const std::string& line : report.notImported)
            lost += line + "\n";
        EXPECT_NE(lost.find("recycle bin"), std::string::npos) << lost;
        if (xml) {
            EXPECT_NE(lost.find("history"), std::string::npos) << lost;
        }
        EXPECT_TRUE(report.Incomplete());
        // Four items arrive here, against five in the sealed test below, where the skipped title
        // can be kept.
        EXPECT_EQ(report.itemsAdded, 4u);
    }
}

TEST(KeePassXcExports, ASealedFileKeepsEveryNonLatinText) {
    TempDir dir;
    OpenFile open;
    open.session.Close();
    // The session is closed and reopened on a sealed file. Its text encoding is then passed as the
    // import's code page.
    open.root = OpenWithRoot(open.session, dir / "sealed.qlk", true);
    ASSERT_TRUE(open.session.IsSealed());
    FormatImportSource source;
    source.path = "source";
    source.codePage = &open.session.TextEncoding();
    const ImportReport report =
        ImportFormatBytes(Fixture("keepassxc-export.xml"), source, open.session, open.root);
    // With that code page nothing is skipped, and the title arrives intact.
    EXPECT_TRUE(report.skippedRecords.empty());
    EXPECT_EQ(report.itemsAdded, 5u);
    const TreeNode* work = open.At({"Passwords", "Email", "Work"});
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->childCount(), 1u);
    EXPECT_EQ(work->child(0)->record().title, "日本語のタイトル");
    EXPECT_EQ(open.At({"Passwords", "Bank \"One\", Ltd"})->record().password, "p,w\"1");
}

struct PeerCase {
    const char* name;
    std::string text;
    const char* format;
    // Titles from the open file's root down to the item, as OpenFile::At expects.
    std::vector<std::string> path;  // of the item below the open file's root
    std::string userName, password, notesHolds;
    // Each pair is looked up by name in the item's parent category, so the order written here need
    // not match.
    std::vector<std::pair<std::string, std::string>> customFields;  // name in category, value
    bool hasTotp;
};

TEST(PeerExports, ImportWithEveryFieldInPlace) {
    const PeerCase cases[] = {
        {"Bitwarden JSON",
         R"({"encrypted": false,
             "folders": [{"id": "f1", "name": "Work"}, {"id": "f2", "name": "Work/Mail"}],
             "items": [
              {"id": "i1", "folderId": "f2", "type": 1, "name": "Mail, \"Inc\"",
               "notes": "one\ntwo", "favorite": false,
               "fields": [{"name": "PIN", "value": "1234", "type": 1},
                          {"name": "Linked", "value": null, "type": 3}],
               "login": {"uris": [{"match": null, "uri": "https://mail.example"},
                                  {"match": null, "uri": "https://alt.example"}],
                         "username": "me", "password": "p\"w,1", "totp": "JBFHX9CSUMMI2IFV"},
               "passwordHistory": [{"password": "old"}]},
              {"id": "i2", "folderId": null, "type": 3, "name": "Visa", "card": {}}]})",
         "bitwarden-json", {"Work", "Mail", "Mail, \"Inc\""}, "me", "p\"w,1", "one\r\ntwo",
         {{"PIN", "1234"}, {"URL", "https://mail.example"}, {"URL 2", "https://alt.example"}},
         true},
        {"Bitwarden CSV",
         "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
         "login_password,login_totp\n"
         "Work/Mail,,login,\"Mail, Inc\",\"one\ntwo\",\"PIN: 1234\nColour: blue\",0,"
         "\"https://mail.example,https://alt.example\",me,\"p\"\"w,1\",JBFHX9CSUMMI2IFV\n"
         ",,card,Visa,,,,,,,\n",
         "bitwarden-csv", {"Work", "Mail", "Mail, Inc"}, "me", "p\"w,1", "one\r\ntwo",
         {{"PIN", "1234"}, {"Colour", "blue"}, {"URL", "https://mail.example"},
          {"URL 2", "https://alt.example"}},
         true},
        {"Chrome CSV",
         "name,url,username,password,note\r\n"
         "mail.example,https://mail.example/login,me,\"p\"\"w,1\",\"one\r\ntwo\"\r\n",
         "chrome-csv", {"mail.example"}, "me", "p\"w,1", "URL: https://mail.example/login", {},
         false},
        {"1Password CSV",
         "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n"
         "\"Mail, Inc\",https://mail.example,me,\"p\"\"w,1\","
         "otpauth://totp/Mail:me?secret=JBFHX9CSUMMI2IFV,false,false,\"work,mail\",\"one\ntwo\"\n",
         "1password-csv", {"Mail, Inc"}, "me", "p\"w,1", "Tags: work, mail", {}, true},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFile open;
        const ImportReport report = open.Import(c.text);
        EXPECT_EQ(report.format, c.format);
        const TreeNode* item = open.At(c.path);
        ASSERT_NE(item, nullptr);
        const PasswordNode& r = item->record();
        EXPECT_EQ(r.kind, NodeKind::Item);
        EXPECT_EQ(r.userName, c.userName);
        EXPECT_EQ(r.password, c.password);
        EXPECT_NE(r.notes.find(c.notesHolds), std::string::npos) << r.notes;
        const auto& names = item->parent()->record().customFields;
        for (const auto& [name, value] : c.customFields) {
            const auto it = std::find(names.begin(), names.end(), name);
            ASSERT_NE(it, names.end()) << name;
            EXPECT_EQ(r.customFields[static_cast<std::size_t>(it - names.begin())], value);
        }
        // Of these four cases only Chrome carries no one-time code.
        EXPECT_EQ(TotpField::Find(*item).has_value(), c.hasTotp);
    }
}

TEST(PeerExports, AnEncryptedBitwardenExportIsRefused) {
    OpenFile open;
    try {
        // An encrypted export must be refused with a message mentioning "unencrypted", and nothing
        // may be added under root.
        open.Import(R"({"encrypted": true, "passwordProtected": true, "items": "x"})");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("unencrypted"), std::string::npos) << e.what();
    }
    EXPECT_EQ(open.root->childCount(), 0u);
}

TEST(PeerExports, AFormatGivenOverridesDetection) {
    OpenFile open;
    // Read as this program's own lines, a Chrome header is an item like any other line.
    const ImportReport report = open.Import("name,url,username,password,note\r\n", "comma");
    EXPECT_EQ(report.format, "comma");
    ASSERT_EQ(open.root->childCount(), 1u);
    EXPECT_EQ(open.root->child(0)->record().title, "name");
}

// Reading apart from applying: the read leaves the open file alone and knows what an import
// would bring; applying it is one step that Undo takes back; only another manager's export is
// read so.
TEST(PeerExports, AReadExportIsAppliedAsOneStep) {
    OpenFile open;
    const std::size_t before = open.session.Tree().Count();
    const std::string undoBefore = open.session.UndoName();
    FormatImportSource source;
    source.path = "source";
    const std::string bytes = Fixture("keepassxc-export.xml");
    // Reading alone must leave the session's tree and undo name as they were.
    ForeignImport read = ReadForeignImport(bytes, source);
    ASSERT_NE(read.format, nullptr);
    EXPECT_EQ(read.format->id, "keepass-xml");
    EXPECT_EQ(open.session.Tree().Count(), before);
    EXPECT_EQ(open.session.UndoName(), undoBefore);
    EXPECT_FALSE(read.records->Empty());
    EXPECT_FALSE(read.notImported.empty());  // the fixture's history and recycle bin

    const std::size_t incoming = read.records->Count();
    // Applying adds the read records as one step named "Import", and one Undo takes it back.
    const ImportReport report = ApplyForeignImport(read, open.session, open.root);
    EXPECT_EQ(report.itemsAdded, incoming);
    EXPECT_EQ(report.format, "keepass-xml");
    // A throwaway OpenFile gives the one-call import's notImported lines, which the two-stage path
    // must match.
    EXPECT_EQ(report.notImported, OpenFile().Import(bytes).notImported);
    EXPECT_EQ(open.session.Tree().Count(), before + incoming);
    EXPECT_EQ(open.session.UndoName(), "Import");
    open.session.Undo();
    EXPECT_EQ(open.session.Tree().Count(), before);
    EXPECT_EQ(open.session.UndoName(), undoBefore);

    // The program's own formats, and the id "json", are refused by ReadForeignImport.
    for (const char* id : {"quillock", "comma", "json"}) {
        SCOPED_TRACE(id);
        source.format = FormatTable::Find(id);
        EXPECT_THROW(ReadForeignImport("a,b\n", source), StoreError);
    }
}

TEST(HostileInput, FailsWithAPlaceAndChangesNothing) {
    // Opening tags are nested to the limit inside KeePassFile and Root, so depth goes past
    // kMaxElementDepth.
    const std::string deep = [] {
        std::string xml = "<KeePassFile><Root>";
        for (std::size_t i = 0; i < KeePassXml::kMaxElementDepth; ++i)
            xml += "<Group>";
        return xml;
    }();
    std::string wideRow = "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n";
    // kMaxFields + 5 commas make kMaxFields + 6 fields in one row, more than CsvTable allows.
    wideRow += std::string(CsvTable::kMaxFields + 5, ',') + "\n";
    // Each tuple holds a case name, the input, the format to force, and text the error must
    // contain, such as a line number or the word "nested".
    const std::tuple<const char*, std::string, const char*, const char*> cases[] = {
        {"malformed XML", "<KeePassFile><Root>\n<Group></Entry>", "keepass-xml", "line 2"},
        {"another root element", "<Database/>", "keepass-xml", "<Database>"},
        {"a document type", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><KeePassFile/>", "keepass-xml",
         "document type"},
        {"nesting too deep", deep, "keepass-xml", "nested"},
        {"JSON cut short", "{\"items\": [", "bitwarden-json", "byte"},
        {"JSON nested too deep", "{\"items\": [" + std::string(100, '[') , "bitwarden-json",
         "nested"},
        {"an open quote", "name,url,username,password,note\nx,\"y\n", "chrome-csv", "line 2"},
        {"text after a quote", "name,url,username,password,note\n\"x\"y,\n", "chrome-csv",
         "line 2"},
        {"a row of too many fields", wideRow, "1password-csv", "fields"},
    };
    for (const auto& [name, text, format, where] : cases) {
        SCOPED_TRACE(name);
        OpenFile open;
        try {
            open.Import(text, format);
            ADD_FAILURE() << "no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::BadFormat);
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
        // A failed import must leave the open file's root without children.
        EXPECT_EQ(open.root->childCount(), 0u);
    }
}

// A file exported by a writer and read back gives every record with all its fields; its root
// comes back as a category, as with any import.
TEST(OwnExports, ComeBackWithEveryField) {
    RecordTree tree;
    TreeNode* root = Add(tree, nullptr, "Root", NodeKind::Root);
    // Titles hold a slash, a backslash and quotes, and one item starts with '=' and holds a
    // non-ASCII byte, to stress each writer's escaping.
    TreeNode* mail = Add(tree, root, "Mail/Web \\ \"x\"", NodeKind::Category);
    Add(tree, mail, "Gmail", NodeKind::Item);
    Add(tree, mail, "=1+2, \xE4", NodeKind::Item);
    TreeNode* work = Add(tree, mail, "Work", NodeKind::Category);
    Add(tree, work, "Intranet", NodeKind::Item);
    Add(tree, root, "Empty", NodeKind::Category);
    // Names that repeat or clash with a kept field get keys of their own, and come back.
    PasswordNode odd = work->record();
    // The names include a repeat, an empty name and "Type". The file's own comment says "Type"
    // clashes with a kept field.
    odd.customFields = {"Type", "PIN", "PIN", ""};
    tree.SetRecord(work, odd);

    for (const char* id : {"keepass-xml", "csv"}) {
        SCOPED_TRACE(id);
        const ExportOutput output =
            FormatTable::Find(id)->write(tree, FileSettings{}, CodePage::Default());
        // An empty changed list means the writer altered no value to fit the format.
        EXPECT_TRUE(output.changed.empty());
        OpenFile open;
        const ImportReport report = open.Import(output.bytes.view());
        EXPECT_EQ(report.format, id);
        EXPECT_FALSE(report.Incomplete());
        ASSERT_EQ(open.root->childCount(), 1u);
        const TreeNode* back = open.root->child(0);
        // The exported root comes back as a category under the open file's root, with its other
        // fields unchanged.
        PasswordNode expected = root->record();
        expected.kind = NodeKind::Category;
        EXPECT_EQ(back->record(), expected);
        EXPECT_TRUE(SameSubtrees(back, root)) << Shape(back) << " / " << Shape(root);
    }
}

TEST(OwnExports, KeePassXmlNamesWhatItCannotCarry) {
    RecordTree tree;
    TreeNode* root = Add(tree, nullptr, "Root", NodeKind::Root);
    // The title holds a control character that XML 1.0 cannot carry.
    PasswordNode item = Record("Bell\x07", NodeKind::Item);
    InsertNode(tree, root, item);
    const ExportOutput output = KeePassXml::Write(tree, CodePage::Default());
    // The writer must drop that character and list the record's path in changed.
    ASSERT_EQ(output.changed.size(), 1u);
    EXPECT_NE(output.changed[0].find("/Root/Bell"), std::string::npos) << output.changed[0];
    const std::string xml(output.bytes.view());
    EXPECT_EQ(xml.find('\x07'), std::string::npos);
    // Passwords are marked for memory protection, never written in KeePass's encrypted form.
    EXPECT_NE(xml.find("<Key>Password</Key><Value ProtectInMemory=\"True\">"), std::string::npos);
    // No Protected attribute may appear, so no value is written in KeePass's encrypted form.
    EXPECT_EQ(xml.find("Protected="), std::string::npos);
}

TEST(OwnExports, CsvMakesFormulasSafeOnlyWhenAsked) {
    RecordTree tree;
    TreeNode* root = Add(tree, nullptr, "Root", NodeKind::Root);
    PasswordNode item;
    item.kind = NodeKind::Item;
    item.title = "=HYPERLINK(1)";
    // Only a leading character marks a formula, so the trailing '-' here is not counted.
    item.userName = "me-";  // only a first character counts
    InsertNode(tree, root, item);
    std::size_t formulas = 0;
    // Exact mode counts one formula and writes the title quoted but unchanged.
    const ExportOutput exact = QuillockCsv::Write(tree, CodePage::Default(), false, &formulas);
    EXPECT_EQ(formulas, 1u);
    EXPECT_NE(std::string(exact.bytes.view()).find("\"=HYPERLINK(1)\""), std::string::npos);
    const ExportOutput safe = QuillockCsv::Write(tree, CodePage::Default(), true);
    // Safe mode puts an apostrophe before the formula. Even so, changed stays empty.
    EXPECT_NE(std::string(safe.bytes.view()).find("\"'=HYPERLINK(1)\""), std::string::npos);
    EXPECT_TRUE(safe.changed.empty());
}

}  // namespace
}  // namespace quillock
