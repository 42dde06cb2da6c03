// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed inputs of the fuzzers: a freshly created password file, a small nested tree
// that touches every field and both short and long string lengths, a chain one level deeper than
// a read allows, sealed files, a few enciphered fields, separated text, a hint-question list and
// command lines. Usage: make_seeds <seeds directory>; it fills one directory per fuzzer there.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/ArchiveWriter.h"
#include "store/FieldCipher.h"
#include "store/HintQuestions.h"
#include "store/PasswordFile.h"
#include "store/SealedFile.h"

namespace {

using namespace quillock;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

PasswordNode Group(const std::string& title, NodeKind kind) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.icon = kind == NodeKind::Root ? 0 : kCategoryIcon;
    r.customFields = {"Account", "PIN", "", "URL"};
    return r;
}

PasswordNode Item(const std::string& title) {
    PasswordNode r;
    r.title = title;
    r.userName = "jo";
    r.password = "p\xE4ss\"w\"";
    r.hintQuestion = "pet?";
    r.hintAnswer = "cat";
    r.type = "Web";
    r.notes = "first line\r\nsecond line";
    r.icon = kItemIcon;
    r.kind = NodeKind::Item;
    r.customFields = {"42", "", "https://example.org/", ""};
    return r;
}

void WritePasswordFileSeeds(const std::filesystem::path& dir) {
    FileSettings settings;
    CreatePasswordFile((dir / "new.qlk").string(), settings, "master", "colour?", "blue");

    // Root { Bank { Card, Savings }, Mail { Old { Archive } }, Note }
    RecordTree tree;
    TreeNode* root = tree.Insert(nullptr, TVI_LAST, Group("Passwords", NodeKind::Root));
    TreeNode* bank = tree.Insert(root, TVI_LAST, Group("Bank", NodeKind::Category));
    tree.Insert(bank, TVI_LAST, Item("Card"));
    tree.Insert(bank, TVI_LAST, Item("Savings"));
    TreeNode* mail = tree.Insert(root, TVI_LAST, Group("Mail", NodeKind::Category));
    TreeNode* old = tree.Insert(mail, TVI_LAST, Group("Old", NodeKind::Category));
    PasswordNode archive = Item("Archive");
    archive.notes = std::string(140, 'n');  // long enough for the 3-byte length prefix
    tree.Insert(old, TVI_LAST, archive);
    tree.Insert(root, TVI_LAST, Item("Note"));
    WriteBytes(dir / "nested.qlk",
               SerializePasswordFile(tree, FileSettings::NewFile("master", "", "")));
}

// A chain of categories one level deeper than a read nests, with empty strings for every text
// (as another writer may store them), so it stays small.
std::string DeepChain() {
    ArchiveWriter out;
    const std::uint32_t count = static_cast<std::uint32_t>(kMaxTreeDepth) + 1;
    out.WriteWord(count);
    out.WriteString(EncryptField(FileSettings::kSignature));
    out.WriteWord(FileSettings::kVersion);
    for (int i = 0; i < 7; ++i)
        out.WriteString("");
    for (int i = 0; i < 3; ++i)
        out.WriteWord(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.WriteInt(static_cast<std::int32_t>(i));
        out.WriteInt(static_cast<std::int32_t>(i) - 1);
        for (int f = 0; f < 7; ++f)
            out.WriteString("");
        out.WriteInt(kCategoryIcon);
        out.WriteInt(static_cast<std::int32_t>(i == 0 ? NodeKind::Root : NodeKind::Category));
        for (int f = 0; f < 4; ++f)
            out.WriteString("");
    }
    return out.bytes();
}

void WriteDecryptFieldSeeds(const std::filesystem::path& dir) {
    WriteBytes(dir / "empty", EncryptField(""));
    WriteBytes(dir / "word", EncryptField("password"));
    WriteBytes(dir / "sentence", EncryptField("Custom 1 \xE4\r\n two blocks and more"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds directory>\n", argv[0]);
        return 64;
    }
    try {
        const std::filesystem::path seeds = argv[1];
        for (const char* name : {"fuzz_password_file", "fuzz_import_password_file",
                                 "fuzz_decrypt_field", "fuzz_hex_decode", "fuzz_import_text",
                                 "fuzz_hint_questions", "fuzz_cli_arguments", "fuzz_sealed_file"})
            std::filesystem::create_directories(seeds / name);
        WritePasswordFileSeeds(seeds / "fuzz_password_file");
        WriteBytes(seeds / "fuzz_password_file" / "deep.qlk", DeepChain());
        // Sealed files with the secrets and the cheap derivation the sealed-file fuzzer opens.
        {
            std::ifstream in(seeds / "fuzz_password_file" / "nested.qlk", std::ios::binary);
            const std::string nested((std::istreambuf_iterator<char>(in)), {});
            // One stamp per record of the nested file, as a save writes them.
            RecordTree tree;
            FileSettings settings;
            ParsePasswordFile(nested, "nested.qlk", tree, settings, {});
            std::vector<RecordStamp> stamps;
            std::uint8_t next = 1;
            tree.ForEachPreOrder([&](const TreeNode&, std::size_t) {
                RecordStamp stamp;
                stamp.id.fill(next++);
                stamp.created = 1700000000000;
                stamp.changed = stamp.base = 1700000000000 + next;
                stamps.push_back(stamp);
            });
            WriteBytes(seeds / "fuzz_sealed_file" / "nested.qlk",
                       SealedFile::Seal(nested, "pw", "Q?", "ans", SealParams::Cheapest(), {},
                                        nullptr, stamps));
            WriteBytes(seeds / "fuzz_sealed_file" / "no-hint.qlk",
                       SealedFile::Seal("short", "pw", "", "", SealParams::Cheapest()));
        }
        // The importer's first byte places the target; the rest is the file.
        for (const char* file : {"new.qlk", "nested.qlk", "deep.qlk"}) {
            std::ifstream in(seeds / "fuzz_password_file" / file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            WriteBytes(seeds / "fuzz_import_password_file" / file, "\x02" + bytes);
        }
        WriteDecryptFieldSeeds(seeds / "fuzz_decrypt_field");
        WriteDecryptFieldSeeds(seeds / "fuzz_hex_decode");
        WriteBytes(seeds / "fuzz_hex_decode" / "two_fields",
                   EncryptField("first") + "\xFF" + EncryptField("second, longer field"));

        // Separated text: the first byte chooses comma (even) or tab (odd) and the options.
        WriteBytes(seeds / "fuzz_import_text" / "comma.csv",
                   std::string(1, '\0') +
                       "Mail,jo,p\xC3\xA4ss,pet?,cat,notes, with a comma\r\n\r\n"
                       "\"quoted, title\",x\r\nonly a title\nlast line");
        WriteBytes(seeds / "fuzz_import_text" / "tab.txt",
                   "\x01\tleading tab\tuser\r\nBank\tme\tpw\tq\ta\tnotes\tmore\r\n"
                   "\xD0\x96 not in the code page\r\n");

        ArchiveWriter list;
        list.WriteWord(static_cast<std::uint32_t>(DefaultHintQuestions().size()));
        for (const std::string& q : DefaultHintQuestions())
            list.WriteString(q);
        WriteBytes(seeds / "fuzz_hint_questions" / "HintQuestion.hQe", list.bytes());

        // Command lines: the first byte picks the command (in the order of the help), then the
        // arguments separated by NUL bytes.
        const auto commandLine = [](char command, std::initializer_list<std::string> args) {
            std::string bytes(1, command);
            for (const std::string& arg : args) {
                if (bytes.size() > 1)
                    bytes += '\0';
                bytes += arg;
            }
            return bytes;
        };
        WriteBytes(seeds / "fuzz_cli_arguments" / "ls",
                   commandLine(1, {"f.qlk", "/Email/Dup[2]", "-R"}));
        WriteBytes(seeds / "fuzz_cli_arguments" / "edit",
                   commandLine(4, {"f.qlk", "/a\\/b\\\\c/\\x1b[2J", "--field", "password=x",
                                   "--field-prompt", "notes"}));
        WriteBytes(seeds / "fuzz_cli_arguments" / "import",
                   commandLine(6, {"f.qlk", "--csv=s.csv", "--into", "/Email/Dup\\[1]", "-y"}));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
