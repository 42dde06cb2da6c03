// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "store/FieldCipher.h"

namespace quillock::cli::testing_support {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The program run with a settings file of its own in a configuration directory.
class SettingsTest : public ::testing::Test {
  protected:
    void WriteSettings(const std::string& bytes) {
        fs::create_directories(configHome / "Brinvale");
        std::ofstream(configHome / "Brinvale" / "Quillock.conf", std::ios::binary) << bytes;
    }
    RunResult RunWithSettings(const std::vector<std::string>& args, const std::string& input) {
        return RunCli(args, input, configHome.string());
    }

    TempDir dir;
    const fs::path configHome = dir / "config";
    const std::string file = dir / "safe.qlk";
};

// "Пароль" in UTF-8 and in Windows-1251.
const std::string kUtf8Title = "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";
const std::string k1251Title = "\xCF\xE0\xF0\xEE\xEB\xFC";

TEST_F(SettingsTest, FilesAreWrittenAndReadWithTheKeyAndCodePageOfTheSettings) {
    WriteSettings("[Store]\nFieldKey=  \"our own key\"\nCodePage=1251\n");
    ASSERT_EQ(RunWithSettings({"create", file, "--legacy"}, "pw\npw\n").status, 0);
    ASSERT_EQ(
        RunWithSettings({"add", file, "/" + kUtf8Title, "--item", "--user", kUtf8Title}, "pw\n")
            .status,
        0);
    // Text imports take the code page too: bytes that are not UTF-8 are Windows-1251.
    const std::string csv = dir / "import.csv";
    std::ofstream(csv, std::ios::binary) << "Imported," << k1251Title << "\r\n";
    ASSERT_EQ(RunWithSettings({"import", file, "--csv", csv}, "pw\n").status, 0);

    const RunResult shown =
        RunWithSettings({"show", file, "/Imported", "--show-protected"}, "pw\n");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("User Name: " + kUtf8Title + "\n"), std::string::npos) << shown.out;
    const RunResult listed = RunWithSettings({"ls", file}, "pw\n");
    EXPECT_EQ(listed.out, kUtf8Title + "\nImported\n");

    // The file holds the texts in Windows-1251, enciphered under the key of the settings.
    RecordTree tree;
    FileSettings settings;
    ReadPasswordFile(file, tree, settings, nullptr, FieldCipher("our own key"));
    EXPECT_EQ(settings.masterPassword, "pw");
    EXPECT_EQ(tree.FirstRoot()->child(0)->record().title, k1251Title);

    // Without the settings the file is not readable: its master password does not match.
    const RunResult plain = RunCli({"ls", file}, "pw\n");
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err, "quillock-cli: " + file + ": Wrong password.\n");
}

TEST_F(SettingsTest, MissingOrDamagedSettingsGiveTheDefaults) {
    // The store's own default file, read with each kind of settings file.
    RecordTree tree;
    PasswordNode root;
    root.title = "Root";
    root.kind = NodeKind::Root;
    InsertNode(tree, nullptr, root);
    WritePasswordFile(file, tree, FileSettings::NewFile("pw", "", ""));

    const std::string cases[] = {
        "",                                            // empty
        "[Status]\nShow=1\n",                          // other settings only
        "[Store]\nFieldKey=\nCodePage=\n",             // empty values
        "\xFF\xFE[\0\x01garbage=\n[Store\nFieldKey"s,  // damaged
    };
    for (const std::string& settings : cases) {
        WriteSettings(settings);
        const RunResult r = RunWithSettings({"ls", file, "-R"}, "pw\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    fs::remove_all(configHome);
    EXPECT_EQ(RunWithSettings({"ls", file}, "pw\n").status, 0);
}

TEST_F(SettingsTest, SettingsThatCannotBeUsedAreRefused) {
    ASSERT_EQ(RunCli({"create", file}, "pw\npw\n").status, 0);
    const std::string before = ReadWholeFile(file);
    const std::string path = (configHome / "Brinvale" / "Quillock.conf").string();
    struct Case {
        std::string settings;
        std::string err;
    };
    const Case cases[] = {
        {"[Store]\nCodePage=9999\n",
         "quillock-cli: the setting Store/CodePage in " + path +
             ": this system cannot convert code page 9999 (iconv knows neither WINDOWS-9999 nor "
             "CP9999)\n"},
        {"[Store]\nCodePage=cyrillic\n", "quillock-cli: the setting Store/CodePage in " + path +
                                             ": \"cyrillic\" is not a Windows code page number\n"},
        {"[Store]\nFieldKey=" + std::string(80, 'k') + "\n",
         "quillock-cli: the setting Store/FieldKey in " + path +
             ": the field key must have 1 to 72 bytes, not 80\n"},
    };
    for (const Case& c : cases) {
        WriteSettings(c.settings);
        const RunResult r = RunWithSettings({"add", file, "/New", "--item"}, "pw\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ReadWholeFile(file), before);
        // Help needs no settings, and neither does making passwords.
        EXPECT_EQ(RunWithSettings({"add", "--help"}, "").status, 0);
        EXPECT_EQ(RunWithSettings({"generate"}, "").status, 0);
    }
}

}  // namespace
}  // namespace quillock::cli::testing_support
