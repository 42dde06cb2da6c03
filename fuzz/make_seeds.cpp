// Writes the seed inputs of the fuzzers: a freshly created password file, a small nested tree
// that touches every field and both short and long string lengths, and a few enciphered fields.
// Usage: make_seeds <seeds directory>; it fills <dir>/fuzz_password_file and
// <dir>/fuzz_decrypt_field.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "store/FieldCipher.h"
#include "store/PasswordFile.h"

namespace {

using namespace quillock;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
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
        std::filesystem::create_directories(seeds / "fuzz_password_file");
        std::filesystem::create_directories(seeds / "fuzz_decrypt_field");
        WritePasswordFileSeeds(seeds / "fuzz_password_file");
        WriteDecryptFieldSeeds(seeds / "fuzz_decrypt_field");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
