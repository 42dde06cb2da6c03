// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/CodePage.h"
#include "store/GeneratorSettings.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"
#include "store/StoreSettings.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

// One expected lookup: a section, a name and what Value must return for them, where std::nullopt
// means that entry must not exist at all.
struct Entry {
    std::string section;
    std::string name;
    std::optional<std::string> value;
};

// The file as the window writes it, and what people and other programs make of it.
TEST(SettingsFile, ReadsSectionsValuesAndEscapesAsTheWindowWritesThem) {
    // The text mixes LF and CR LF line ends and ends on a line with no line end. It also has bytes
    // before the first section, comments, a repeated name, lines that are no setting, and
    // non-ASCII bytes around a name and a value. The table below shows what each becomes.
    const std::string text =
        "\xEF\xBB\xBF"
        "top=before any section\n"
        "[Status]\n"
        "Show=1\n"
        "\n"
        "[Recent File List]\r\n"
        "File1=/home/ann/safe.qlk\r\n"
        "  File2 =  spaced value  \r\n"
        "File3=\"  kept blanks  \"\n"
        "File4=a\\\\b\\nc\\rd\\x\\\n"
        "File5=\"\"quoted\"\n"
        "File6=\n"
        "; File7=comment\n"
        "# File8=comment\n"
        "File1=second one loses\n"
        "not a setting\n"
        "=no name\n"
        "[ Store ]\n"
        "FieldKey=k=e=y\n"
        "\xC2\xA0\xE3\x80\x80"
        "CodePage"
        "\xE2\x80\x83=\t1251\xC2\xA0\n"
        "Bad=\xFF\xC3(\n"
        "[Store/Sub]\n"
        "x=1";
    // Parse works on text in memory, so no file or path is involved in this test.
    const SettingsFile file = SettingsFile::Parse(text);
    // How the rows read the text: blanks are trimmed around section headers, names and values. A
    // quoted value keeps its inner blanks and loses only the outer pair, so ""quoted" gives
    // "quoted with one quote. A doubled backslash, \n and \r are unescaped, while \x and a lone
    // trailing backslash stay as written. Every '=' after the first belongs to the value. Each
    // byte that is not valid UTF-8 becomes the same three-byte sequence. Sections and names are
    // looked up case-sensitively.
    const Entry entries[] = {
        {"", "top", "before any section"},
        {"Status", "Show", "1"},
        {"Recent File List", "File1", "/home/ann/safe.qlk"},
        {"Recent File List", "File2", "spaced value"},
        {"Recent File List", "File3", "  kept blanks  "},
        {"Recent File List", "File4", "a\\b\nc\rd\\x\\"},
        {"Recent File List", "File5", "\"quoted"},
        {"Recent File List", "File6", ""},
        {"Recent File List", "File7", std::nullopt},
        {"Recent File List", "File8", std::nullopt},
        {"Store", "FieldKey", "k=e=y"},
        {"Store", "CodePage", "1251"},
        {"Store", "Bad", "\xEF\xBF\xBD\xEF\xBF\xBD("},
        {"Store/Sub", "x", "1"},
        {"Store", "Sub/x", "1"},  // the same entry, as the window names it
        {"store", "FieldKey", std::nullopt},
        {"", "not a setting", std::nullopt},
        {"Status", "show", std::nullopt},
    };
    // The streamed section/name labels whichever row fails.
    for (const Entry& e : entries)
        EXPECT_EQ(file.Value(e.section, e.name), e.value) << e.section << "/" << e.name;
    // Twelve distinct entries: top, Show, File1 to File6, FieldKey, CodePage, Bad and x. The
    // comments, the second File1, the line without '=' and the one without a name add none, and x
    // counts once however it is looked up.
    EXPECT_EQ(file.Count(), 12u);
}

// The named keys carry their own defaults: an empty value counts as unset, and a file with no
// entries at all yields the default code page.
TEST(SettingsFile, SharedSettingsFallBackToTheirDefaults) {
    const SettingsFile file = SettingsFile::Parse("[Store]\nFieldKey=\nCodePage= 1250 \n");
    EXPECT_EQ(file.Value(kFieldKeySetting), kDefaultFieldKey);  // empty
    EXPECT_EQ(file.Value(kCodePageSetting), "1250");
    EXPECT_EQ(SettingsFile().Value(kCodePageSetting), "1252");  // missing
    // Path joins section and name with '/', the same form the first test uses to look up an entry
    // of a nested section.
    EXPECT_EQ(kCodePageSetting.Path(), "Store/CodePage");
}

// Each test gets its own temporary directory, so files left by one test cannot reach another.
class SettingsFileOnDisk : public ::testing::Test {
  protected:
    testing_support::TempDir dir{"quillock-settings"};
};

TEST_F(SettingsFileOnDisk, WhatCannotBeReadHasNoEntries) {
    // Loading does not fail outright: a missing file and a directory in its place both give a file
    // with no entries.
    EXPECT_EQ(SettingsFile::Load(dir / "missing.conf").Count(), 0u);
    EXPECT_EQ(SettingsFile::Load(dir.path()).Count(), 0u);  // a directory in its place

    // A damaged file: whatever it holds, reading it neither throws nor crashes.
    std::mt19937 rng(7);
    // Random text drawn from a short alphabet of the characters the reader treats specially, plus
    // a few letters, non-ASCII bytes and a NUL. Because of the fixed seed 7, every run sees the
    // same sequence of inputs.
    const auto damaged = [&] {
        // rng() % 400 gives lengths from 0 to 399, so the empty text can be among the inputs.
        std::string bytes(static_cast<std::size_t>(rng() % 400), '\0');
        for (char& c : bytes)
            c = "[]=\\\"\n\r ;#aZ\xC3\xA9\xFF\x00"[rng() % 16];
        return bytes;
    };
    // The file is written in binary so the CR and NUL bytes reach it unchanged. The temporary
    // stream is closed at the end of this statement, before Load opens the file.
    std::ofstream(dir / "damaged.conf", std::ios::binary) << damaged();
    // This goes through Load from disk; the loop below runs 1000 further random texts through
    // Parse alone.
    EXPECT_NO_THROW(SettingsFile::Load(dir / "damaged.conf").Value(kFieldKeySetting));
    for (int i = 0; i < 1000; ++i)
        EXPECT_NO_THROW(SettingsFile::Parse(damaged()).Value(kCodePageSetting));

    std::ofstream(dir / "good.conf") << "[Store]\nCodePage=1251\n";
    const SettingsFile good = SettingsFile::Load(dir / "good.conf");
    EXPECT_EQ(good.Value(kCodePageSetting), "1251");
    // path() reports the file that was loaded, as it was given.
    EXPECT_EQ(good.path(), dir.path() / "good.conf");
}

// Update keeps every other line in place, replaces a value where it stands, adds a missing one
// after the last entry of its section and a missing section at the end.
TEST_F(SettingsFileOnDisk, UpdateChangesOnlyTheEntriesGiven) {
    // The parent directory is removed before each case, so Update must create the missing
    // directories itself.
    const std::filesystem::path path = dir.path() / "Brinvale" / "Quillock.conf";
    // The Space value has a leading and a trailing blank, which only survive a round trip if
    // Update quotes it.
    const std::vector<std::pair<SettingKey, std::string>> entries{
        {kGeneratorLengthSetting, "12"},
        {kGeneratorSpaceSetting, " two blanks "},
        {kCodePageSetting, "1251"},
    };
    struct Case {
        std::string before;
        std::string after;
    };
    // First case: with no file, sections appear in the order of their first entry, with a blank
    // line between them. Second: of two Length lines, the first is replaced and loses its blanks
    // around '=', and the second stays. Space goes after the last Generator line, before the
    // blank, and Store is appended after a blank line. Third: the CR LF lines stay as they are and
    // new lines end in LF alone. The unterminated Space=1 is replaced with a terminated line
    // before Length is added.
    const Case cases[] = {
        {"", "[Generator]\nLength=12\nSpace=\" two blanks \"\n\n[Store]\nCodePage=1251\n"},
        {"; mine\n[Generator]\nLength = 8\nLength=9\n\n[Status]\nShow=1\n",
         "; mine\n[Generator]\nLength=12\nLength=9\nSpace=\" two blanks \"\n\n[Status]\nShow=1\n"
         "\n[Store]\nCodePage=1251\n"},
        {"[Store]\r\nFieldKey=k\r\n[Generator]\nSpace=1",
         "[Store]\r\nFieldKey=k\r\nCodePage=1251\n[Generator]\nSpace=\" two blanks \"\n"
         "Length=12\n"},
    };
    for (const Case& c : cases) {
        // Each case starts with no directory at all, so no case sees another's file.
        std::filesystem::remove_all(path.parent_path());
        // An empty before means no file at all, not an empty file.
        if (!c.before.empty()) {
            std::filesystem::create_directories(path.parent_path());
            // Written in binary, so the CR LF line ends of the third case land exactly as given.
            std::ofstream(path, std::ios::binary) << c.before;
        }
        SettingsFile::Update(path, entries);
        std::ifstream in(path, std::ios::binary);
        // Reads back every byte, so line ends and quoting are compared exactly as written.
        const std::string after((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(after, c.after) << c.before;
        // The reader must also get the quoted value back with its blanks.
        const SettingsFile read = SettingsFile::Load(path);
        EXPECT_EQ(read.Value(kGeneratorSpaceSetting), " two blanks ");
        EXPECT_EQ(read.Value(kCodePageSetting), "1251");
        // Update must have removed its own lock file once the write was done.
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".lock"));
        // A new file holds the field key: its owner's alone.
        if (c.before.empty()) {
            // Masked with perms::all, so only the permission bits are compared: exactly owner read
            // and write for a file Update created.
            EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
}

// While the window writes its settings it holds their lock file; Update waits for it and gives
// up with Locked, leaving the file alone. A lock left behind long ago is taken over.
TEST_F(SettingsFileOnDisk, UpdateWaitsForTheWindowsLock) {
    const std::filesystem::path path = dir / "Quillock.conf";
    // The lock path is the settings path with ".lock" appended.
    const std::filesystem::path lock = path.string() + ".lock";
    std::ofstream(path) << "[Status]\nShow=1\n";
    // A freshly written lock, whose modification time is now, so Update must treat it as held.
    std::ofstream(lock) << "4242\nquillock\nhost\n";
    // Update must throw rather than return. Only StoreError is caught, so any other exception also
    // fails the test.
    try {
        SettingsFile::Update(path, {{kGeneratorLengthSetting, "12"}});
        ADD_FAILURE() << "written under another program's lock";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreError::Code::Locked);
    }
    // The count is still 1, so the refused Update left the file untouched.
    EXPECT_EQ(SettingsFile::Load(path).Count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(lock));

    // Backdating the lock by five minutes makes it count as left behind. The same call then
    // succeeds, writes the value and removes the lock.
    std::filesystem::last_write_time(
        lock, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    SettingsFile::Update(path, {{kGeneratorLengthSetting, "12"}});
    EXPECT_EQ(SettingsFile::Load(path).Value(kGeneratorLengthSetting), "12");
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// What the generator's entries read as: missing or damaged ones as their defaults, a choice of
// no group as the default groups, and never a contained text.
TEST(GeneratorSettings, ReadsTheLastChoiceAndFallsBackToTheDefaults) {
    // Adapts a parsed file to the lookup Read takes: a key in, its raw text out. A missing entry
    // comes back as "", so Read must supply the default itself.
    const auto read = [](const std::string& text) {
        const SettingsFile file = SettingsFile::Parse(text);
        return GeneratorSettings::Read(
            [&](const SettingKey& key) { return file.Value(key.section, key.name).value_or(""); });
    };
    // Default-constructed options, the values Read should fall back to.
    const PasswordGenerator::Options defaults;
    PasswordGenerator::Options chosen;
    chosen.lowerCase = false;
    chosen.special = true;
    chosen.length = 20;
    chosen.contains = "never kept";
    // Built from Entries, so the second case is a true round trip of what Entries writes for
    // chosen.
    std::string stored = "[Generator]\n";
    for (const auto& [key, value] : GeneratorSettings::Entries(chosen))
        stored += std::string(key.name) + "=" + value + "\n";

    struct Case {
        std::string text;
        std::string groups;  // l u d x s, as chosen
        int length;
    };
    // Missing entries give the default groups l u d and the default length. The stored choice
    // reads back as u d x with length 20. Turning off all three default groups with nothing else
    // chosen gives l u d again, and Length 300 reads as 8. "no" does not turn Digits off, Space=1
    // turns space on, and -3 reads as 8. " 0 " is trimmed and 0 is kept.
    const Case cases[] = {
        {"", "lud", defaults.length},
        {stored, "udx", 20},
        {"[Generator]\nLowerCase=0\nUpperCase=0\nDigits=0\nLength=300\n", "lud", 8},
        {"[Generator]\nDigits=no\nSpace=1\nLength=-3\n", "luds", 8},
        {"[Generator]\nLength= 0 \n", "lud", 0},
    };
    for (const Case& c : cases) {
        const PasswordGenerator::Options options = read(c.text);
        std::string groups;
        // Letters are appended in the fixed order l u d x s, the order the case strings use.
        for (const auto& [letter, on] : {std::pair{'l', options.lowerCase},
                                         {'u', options.upperCase},
                                         {'d', options.digits},
                                         {'x', options.special},
                                         {'s', options.space}}) {
            if (on)
                groups += letter;
        }
        EXPECT_EQ(groups, c.groups) << c.text;
        EXPECT_EQ(options.length, c.length) << c.text;
        // contains was set in chosen but must never come back from Read.
        EXPECT_EQ(options.contains, "");
    }
}

TEST_F(SettingsFileOnDisk, OnlyRegularFilesWithinTheLimitAreReadOrWrittenOver) {
    const auto path = [&](const char* name) { return dir.path() / name; };
    std::ofstream(path("good.conf")) << "[Store]\nCodePage=1251\n";
    // A real settings file that grew past the limit, a pipe that would block a reader, and links
    // to either or to nothing.
    {
        // The file starts with a valid CodePage line and then exceeds kMaxFileSize by that line's
        // length, so only its size can keep it from being read.
        std::ofstream huge(path("huge.conf"));
        huge << "[Store]\nCodePage=1251\n" << std::string(SettingsFile::kMaxFileSize, '#');
    }
    // A named pipe with mode 0600; opening it for reading would block until a writer appears.
    ASSERT_EQ(::mkfifo(path("pipe.conf").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("pipe.conf"), path("to-pipe.conf"));
    std::filesystem::create_symlink(path("good.conf"), path("to-good.conf"));
    std::filesystem::create_symlink(path("nowhere"), path("dangling.conf"));

    struct Case {
        const char* name;
        bool usable;
        bool read;
    };
    // A link to a regular file is followed like the file itself. A missing file counts as usable,
    // yet nothing is read from it.
    const Case cases[] = {
        {"good.conf", true, true},       {"to-good.conf", true, true},
        {"missing.conf", true, false},   {"huge.conf", false, false},
        {"pipe.conf", false, false},     {"to-pipe.conf", false, false},
        {"dangling.conf", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unusable holds a value only for a path that may not be read or written over; an empty
        // optional means usable.
        EXPECT_EQ(!SettingsFile::Unusable(path(c.name)).has_value(), c.usable);
        // Any file that is not read yields the key's defaultValue.
        EXPECT_EQ(SettingsFile::Load(path(c.name)).Value(kCodePageSetting),
                  c.read ? "1251" : std::string(kCodePageSetting.defaultValue));
    }
}

TEST(SettingsFile, DefaultPathFollowsXdgConfigHome) {
    // Both variables are saved first and restored at the end, since setenv changes the environment
    // of the whole process and so of later tests.
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string home = savedHome ? savedHome : "";
    const std::optional<std::string> config =
        savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;

    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_CONFIG_HOME", "/etc/ann-config", 1);
    // An absolute XDG_CONFIG_HOME becomes the base, with the fixed subdirectory and file name
    // appended.
    EXPECT_EQ(SettingsFile::DefaultPath(), "/etc/ann-config/Brinvale/Quillock.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(SettingsFile::DefaultPath(), "/home/ann/.config/Brinvale/Quillock.conf");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty value is treated like a relative one: the path falls back to HOME plus .config.
    EXPECT_EQ(SettingsFile::DefaultPath(), "/home/ann/.config/Brinvale/Quillock.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFile::DefaultPath(), "/home/ann/.config/Brinvale/Quillock.conf");

    ::setenv("HOME", home.c_str(), 1);
    // XDG_CONFIG_HOME is already unset by this point, so it is set again only if it had a value
    // before the test.
    if (config)
        ::setenv("XDG_CONFIG_HOME", config->c_str(), 1);
}

TEST(StoreSettings, KeyAndCodePageFromTheFile) {
    // Built without a file, StoreSettings uses the key defaults: the default field key and code
    // page 1252.
    const StoreSettings defaults;
    EXPECT_EQ(defaults.fieldKey(), kDefaultFieldKey);
    EXPECT_EQ(defaults.codePageNumber(), 1252u);
    EXPECT_EQ(defaults.codePage().name(), "WINDOWS-1252");
    // The default cipher is compared by its output for one input.
    EXPECT_EQ(defaults.cipher().Encrypt("x"), FieldCipher::Default().Encrypt("x"));

    const StoreSettings custom(
        SettingsFile::Parse("[Store]\nFieldKey=another key\nCodePage=1251\n"));
    EXPECT_EQ(custom.fieldKey(), "another key");
    // A cipher built separately from the same key text decrypts what this one must accept, so the
    // key text alone decides the cipher.
    EXPECT_EQ(custom.cipher().Decrypt(FieldCipher("another key").Encrypt("x")), "x");
    EXPECT_NE(custom.cipher().Encrypt("x"), FieldCipher::Default().Encrypt("x"));
    EXPECT_EQ(custom.codePage().ToUtf8("\xC4\xE0"), "\xD0\x94\xD0\xB0");  // "Да"

    EXPECT_EQ(StoreSettings(SettingsFile::Parse("[Store]\nCodePage=437\n")).codePage().name(),
              "CP437");  // iconv has no WINDOWS-437
}

// Each refused value throws std::invalid_argument. The message starts with the entry and the file
// and then gives the reason.
TEST(StoreSettings, ValuesThatCannotBeUsedAreRefusedByName) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The cases are text that is no number, a negative and a too-large number, a number no
    // converter knows, a code page whose characters need more than one byte, and a field key one
    // byte over its 72-byte limit.
    const Case cases[] = {
        {"[Store]\nCodePage=abc\n", "\"abc\" is not a Windows code page number"},
        {"[Store]\nCodePage=-1251\n", "not a Windows code page number"},
        {"[Store]\nCodePage=70000\n", "not a Windows code page number"},
        {"[Store]\nCodePage=9999\n", "cannot convert code page 9999"},
        {"[Store]\nCodePage=932\n", "not a single-byte code page"},
        {"[Store]\nFieldKey=" + std::string(73, 'k') + "\n",
         "the field key must have 1 to 72 bytes, not 73"},
    };
    for (const Case& c : cases) {
        try {
            // The second argument is the path the message names; the settings themselves come only
            // from the text.
            StoreSettings settings(SettingsFile::Parse(c.text, "/home/ann/Quillock.conf"));
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            // Each case's text holds a single entry, so its name picks the entry the message must
            // name.
            const std::string entry =
                c.text.find("FieldKey") != std::string::npos ? "Store/FieldKey" : "Store/CodePage";
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(message.rfind("the setting " + entry + " in /home/ann/Quillock.conf: ", 0),
                      0u)
                << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace quillock
