// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <cstring>
#include <memory>

#include "document/AppPaths.h"
#include "document/AppSettings.h"
#include "document/LogFont.h"
#include "store/FieldCipher.h"

using namespace quillock;

namespace {

// 60 bytes that use every field, the face name filled to the end without a NUL.
QByteArray PatternedRecord() {
    // The record is sized to the LOGFONTA byte size, so LogFontFromBytes and the profile encoder
    // take it as a whole record.
    QByteArray bytes(kLogFontSize, '\0');
    for (int i = 0; i < kLogFontSize; ++i) {
        // The formula gives 200 for byte 0 and 237 for byte 1, and byte 2 wraps to 274 − 256 = 18
        // in the char cast. 37·i + 200 is a multiple of 256 only at i = 216, so no byte in this
        // record is zero, the last face-name byte included.
        bytes[i] = static_cast<char>(i * 37 + 200);
    }
    return bytes;
}

}  // namespace

// init gives every test function a new temporary directory, so each test starts with neither
// settings file present.
class AppSettingsTest : public QObject {
    Q_OBJECT

  private:
    // The file names match the ones DefaultSettingsPath and DefaultFontFilePath end in, but they
    // live in the temporary directory instead of the user's config directory.
    QString SettingsPath() const { return m_dir->filePath("Quillock.conf"); }
    QString FontPath() const { return m_dir->filePath("BVQuillock.ini"); }
    // A fresh object over the same files, so that values must have gone through the disk.
    std::unique_ptr<AppSettings> Reopen() const {
        return std::make_unique<AppSettings>(SettingsPath(), FontPath());
    }
    // If the file cannot be opened this returns an empty string, so a later contains() or
    // startsWith() check fails instead of the test stopping here.
    QString FileText(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // QVERIFY in a void helper returns from the helper only. The test is marked failed, but the
    // caller keeps running.
    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // WriteOnly replaces any earlier contents, and the QFile destructor closes the file before
        // the caller goes on.
        file.write(bytes);
    }

    // Reassigning it in init deletes the previous test's directory together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // The constructor must detect both bad files, report each one in Problems and never open the
    // pipe. Later writes must leave both paths as they were found.
    void settingsFilesThatAreNoRegularFilesAreNeitherReadNorReplaced() {
        // The settings file a link to a pipe (a read would block the window before it
        // appears), the font file larger than any real one.
        const QString pipe = m_dir->filePath("pipe");
        // The FIFO is created with mode 0600; the check below shows this mode is still in place
        // afterwards.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // SettingsPath becomes a symbolic link, so the settings file is reached only through the
        // link to the pipe.
        QVERIFY(QFile::link(pipe, SettingsPath()));
        // 2 << 20 is 2,097,152 '#' bytes after the 7-byte "[Font]\n" header, giving a font file of
        // just over 2 MiB.
        WriteFile(FontPath(), "[Font]\n" + QByteArray(2 << 20, '#'));

        AppSettings settings(SettingsPath(), FontPath());
        // One problem is expected for each file, and the first one names the settings path.
        QCOMPARE(settings.Problems().size(), 2);
        QVERIFY(settings.Problems()[0].contains(SettingsPath()));
        // The setter still changes the in-memory value while the file is left alone.
        settings.SetShowPasswords(1);
        QCOMPARE(settings.GetShowPasswords(), 1);  // for this run
        // The font write reports success even though the size check below shows the oversized font
        // file was not rewritten.
        QVERIFY(settings.WriteFontSetting(setting::kTreeViewFont, LOGFONTA{}));

        QVERIFY(QFileInfo(SettingsPath()).isSymLink());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        // Masking with 07777 drops the file-type bits and leaves only the permission bits to
        // compare with 0600.
        QCOMPARE(st.st_mode & 07777, 0600u);
        // 7 + (2 << 20) is the exact size that was written, so the file was neither truncated nor
        // replaced.
        QCOMPARE(QFileInfo(FontPath()).size(), qint64{7 + (2 << 20)});
    }

    void cleanStartGivesDefaults() {
        AppSettings settings(SettingsPath(), FontPath());
        // An all-zero record stands for "no font chosen" and is what every unset font entry reads
        // as.
        const QByteArray zero(kLogFontSize, '\0');
        for (const AppSettingKey& key :
             {setting::kListViewFont, setting::kTreeViewFont, setting::kNotesViewFont}) {
            QCOMPARE(LogFontToBytes(settings.ReadFontSetting(key)), zero);
        }
        QCOMPARE(settings.GetShowPasswords(), 0);
        // The -1 starting values would show up if LoadTimeoutSettings left an out-parameter unset.
        int enabled = -1;
        int minutes = -1;
        settings.LoadTimeoutSettings(enabled, minutes);
        // With no file the lock timeout is on, set to five minutes, and locking closes the window.
        QCOMPARE(enabled, 1);
        QCOMPARE(minutes, 5);
        QCOMPARE(settings.GetCloseOnLock(), 1);
        QVERIFY(settings.RecentFiles().isEmpty());

        // The expected key is the constant from FieldCipher.h, read as Latin-1 from its data.
        const QString defaultKey = QString::fromLatin1(kDefaultFieldKey.data());
        QCOMPARE(settings.FieldKey(), defaultKey);
        // Reading the key leaves it in the file for the user to find.
        QVERIFY(FileText(SettingsPath()).contains("[Store]\nFieldKey=" + defaultKey + "\n"));
    }

    void defaultFilesLiveInTheUsersConfigDirectory() {
        // The expected directory is the generic writable config location plus a fixed
        // subdirectory.
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brinvale/";
        QCOMPARE(AppSettings::DefaultSettingsPath(), dir + "Quillock.conf");
        QCOMPARE(AppSettings::DefaultFontFilePath(), dir + "BVQuillock.ini");
    }

    // The inner block ends the first object before a second one reads the same two files, so every
    // value has to come back from disk.
    void valuesPersistUnderTheirExactNames() {
        {
            AppSettings settings(SettingsPath(), FontPath());
            settings.SetShowPasswords(1);
            // The first argument is the enabled flag and the second the minutes. They are stored
            // as Needed=0 and Minutes=3, as checked below.
            settings.SaveTimeoutSettings(0, 3);
            settings.SetCloseOnLock(0);
            settings.AddToRecentFileList("/home/u/My Safe.qlk");
        }
        const auto settings = Reopen();
        QCOMPARE(settings->GetShowPasswords(), 1);
        int enabled = -1;
        int minutes = -1;
        settings->LoadTimeoutSettings(enabled, minutes);
        QCOMPARE(enabled, 0);
        QCOMPARE(minutes, 3);  // below the idle check's minimum, kept as stored
        QCOMPARE(settings->GetCloseOnLock(), 0);
        QCOMPARE(settings->RecentFiles(), QStringList{"/home/u/My Safe.qlk"});

        // Each string is a whole section with its keys in this exact order and with "\n" line
        // ends. QVERIFY2 prints the full file text when one is missing.
        const QString text = FileText(SettingsPath());
        for (const char* line :
             {"[Status]\nShow=1\n", "[TimeExpiry]\nMinutes=3\nNeeded=0\nOnLock=0\n",
              "[Recent File List]\nFile1=/home/u/My Safe.qlk\n"}) {
            QVERIFY2(text.contains(line), qPrintable(text));
        }
    }

    void handEditedSettingsFileIsRead() {
        // The file has CRLF line ends, a ';' comment line, blanks around a key and its value, a
        // non-numeric value and a repeated key.
        WriteFile(SettingsPath(),
                  "; edited by hand\r\n"
                  "[TimeExpiry]\r\n"
                  "  Needed = 0  \r\n"
                  "Minutes=many\r\n"
                  "[Status]\r\n"
                  "Show=1\r\n"
                  "Show=0\r\n");
        const auto settings = Reopen();
        int enabled = -1;
        int minutes = -1;
        settings->LoadTimeoutSettings(enabled, minutes);
        // "  Needed = 0  " still reads as 0, so the blanks around both key and value are ignored.
        QCOMPARE(enabled, 0);
        QCOMPARE(minutes, 5);                       // not a number: the default
        QCOMPARE(settings->GetShowPasswords(), 1);  // the first of two entries counts
    }

    // A missing key, a negative value and a non-numeric value all fall back to 10 seconds. Zero is
    // kept and means the clipboard is never cleared.
    void clipboardClearSeconds_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("seconds");
        // An empty byte array leaves an empty settings file.
        QTest::newRow("missing") << QByteArray() << 10;
        QTest::newRow("never") << QByteArray("[Clipboard]\nClearSeconds=0\n") << 0;
        QTest::newRow("chosen") << QByteArray("[Clipboard]\nClearSeconds=45\n") << 45;
        QTest::newRow("negative") << QByteArray("[Clipboard]\nClearSeconds=-3\n") << 10;
        QTest::newRow("not a number") << QByteArray("[Clipboard]\nClearSeconds=ten\n") << 10;
    }
    void clipboardClearSeconds() {
        QFETCH(QByteArray, file);
        QFETCH(int, seconds);
        WriteFile(SettingsPath(), file);
        // The temporary object is created only to read the value, so the value must come from the
        // file just written.
        QCOMPARE(AppSettings(SettingsPath(), FontPath()).ClipboardClearSeconds(), seconds);
    }

    void fontRecordsRoundTrip() {
        // The font is 11 point, bold and italic, so the size, weight and italic flag all go
        // through the record.
        LOGFONTA chosen = LogFontFromFont(QFont("DejaVu Sans Mono", 11, QFont::Bold, true));
        const QByteArray patterned = PatternedRecord();
        {
            AppSettings settings(SettingsPath(), FontPath());
            settings.WriteFontSetting(setting::kListViewFont, chosen);
            // The patterned record has a face name with no NUL. It must come back byte for byte,
            // which shows that no field is normalised on the way through the file.
            settings.WriteFontSetting(setting::kTreeViewFont, LogFontFromBytes(patterned));
        }
        const auto settings = Reopen();
        QCOMPARE(LogFontToBytes(settings->ReadFontSetting(setting::kListViewFont)),
                 LogFontToBytes(chosen));
        QCOMPARE(LogFontToBytes(settings->ReadFontSetting(setting::kTreeViewFont)), patterned);
        // NotesViewFont is never written, so it reads as zeros.
        QCOMPARE(LogFontToBytes(settings->ReadFontSetting(setting::kNotesViewFont)),
                 QByteArray(kLogFontSize, '\0'));
        // The record is stored under a [Font] section, and the first written entry follows the
        // header directly.
        QVERIFY(FileText(FontPath()).startsWith("[Font]\nListViewFont="));
    }

    void damagedFontRecordReadsAsZero_data() {
        QTest::addColumn<QString>("value");
        // The encoding is two hex digits per byte followed by a two-digit checksum. For the
        // 60-byte record that is 122 characters.
        const QString good = EncodeProfileStruct(PatternedRecord());
        QString badChecksum = good;
        // Index 3 is the low digit of the second byte. Setting it to '0', or to '1' if it already
        // was '0', changes that byte by less than 16, so the stored checksum can no longer match.
        badChecksum[3] = badChecksum[3] == u'0' ? u'1' : u'0';
        QString nonHex = good;
        // Index 10 is inside the data digits, ahead of the checksum.
        nonHex[10] = u'G';
        QTest::newRow("bad checksum") << badChecksum;
        // Dropping two characters leaves 120, which is one byte short of the expected 122.
        QTest::newRow("one byte short") << good.left(good.size() - 2);
        // Two extra leading digits make 124 characters, one byte too many.
        QTest::newRow("one byte long") << "00" + good;
        // 121 characters cannot split into whole bytes.
        QTest::newRow("odd length") << good.left(good.size() - 1);
        QTest::newRow("non-hex") << nonHex;
        QTest::newRow("empty") << QString();
    }
    void damagedFontRecordReadsAsZero() {
        QFETCH(QString, value);
        // Each bad value is written by hand as the NotesViewFont entry. Every one must read as a
        // zero record, not as partly decoded bytes.
        WriteFile(FontPath(), ("[Font]\nNotesViewFont=" + value + "\n").toUtf8());
        QCOMPARE(LogFontToBytes(Reopen()->ReadFontSetting(setting::kNotesViewFont)),
                 QByteArray(kLogFontSize, '\0'));
    }

    void profileStructText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // 0x01 + 0xAB + 0xFF = 427. Keeping the low byte, 427 − 256 = 171, gives the checksum
        // "AB".
        QTest::newRow("checksum wraps") << QByteArray("\x01\xAB\xFF", 3) << "01ABFFAB";
        // Two zero bytes give "0000", followed by the checksum "00".
        QTest::newRow("zeros") << QByteArray(2, '\0') << "000000";
        // With no bytes only the checksum "00" is left.
        QTest::newRow("empty") << QByteArray() << "00";
    }
    void profileStructText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(EncodeProfileStruct(bytes), text);
        // Decoding must accept both upper-case and lower-case hex digits.
        for (const QString& form : {text, text.toLower()}) {
            const std::optional<QByteArray> decoded = DecodeProfileStruct(form, bytes.size());
            QVERIFY(decoded);
            QCOMPARE(*decoded, bytes);
        }
        // The decoder checks the length it is asked for: expecting one byte more than was encoded
        // gives no result.
        QVERIFY(!DecodeProfileStruct(text, bytes.size() + 1));
    }

    // Both files hold what others should not read (the field key, the paths of the password
    // files): they are left readable by their owner only, also when they were readable before.
    void settingsFilesAreOwnerOnly() {
        // The settings file starts out readable by others, so the test checks that an existing
        // file is narrowed, not only a new one.
        WriteFile(SettingsPath(), "[Store]\n");
        QVERIFY(QFile::setPermissions(SettingsPath(), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ReadOther));
        AppSettings settings(SettingsPath(), FontPath());
        // Adding a recent file and writing a font make sure both files exist and have been
        // written.
        settings.AddToRecentFileList("/safes/private.qlk");
        settings.WriteFontSetting(setting::kListViewFont, LogFontFromFont(QFont("Tahoma", 9)));
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        for (const QString& path : {SettingsPath(), FontPath()}) {
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther;
            // The mask keeps the owner and the group/other read and write bits. The result must be
            // exactly owner read and write. Execute bits are not checked.
            QCOMPARE(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
        }
    }

    void recentFilesKeepTenMostRecentFirst() {
        AppSettings settings(SettingsPath(), FontPath());
        // Twelve paths are added, and only the last ten, 12 down to 3, are kept with the newest
        // first.
        for (int i = 1; i <= 12; ++i) {
            settings.AddToRecentFileList(QString("/safes/%1.qlk").arg(i));
        }
        QStringList expected;
        for (int i = 12; i >= 3; --i) {
            expected << QString("/safes/%1.qlk").arg(i);
        }
        QCOMPARE(settings.RecentFiles(), expected);

        // The path with "./" is taken as the existing 7.qlk entry. That entry moves to the front
        // and keeps its clean spelling.
        settings.AddToRecentFileList("/safes/./7.qlk");  // the same file, written differently
        expected.removeAll("/safes/7.qlk");
        expected.prepend("/safes/7.qlk");
        // Adding an empty path leaves the list as it was.
        settings.AddToRecentFileList(QString());
        QCOMPARE(settings.RecentFiles(), expected);

        settings.RemoveFromRecentFileList("/safes/12.qlk");
        // Removing a path that is not listed changes nothing.
        settings.RemoveFromRecentFileList("/safes/unknown.qlk");
        expected.removeAll("/safes/12.qlk");
        // After removing 12.qlk the list holds nine entries, read back through a new object.
        QCOMPARE(Reopen()->RecentFiles(), expected);
        // The dropped tenth entry is gone from the file, not just hidden.
        QVERIFY(!FileText(SettingsPath()).contains("File10="));
    }

    // Each row holds characters that an ini-style file could take as a separator, quote, escape,
    // line end, comment or section header, plus non-ASCII text.
    void recentFilePathsSurviveTheFile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("comma and equals") << "/x/a,b=c.qlk";
        QTest::newRow("blanks at the ends") << "/x/ trailing .qlk ";
        QTest::newRow("quotes") << "/x/\"quoted\"";
        QTest::newRow("backslashes") << "/x/a\\nb\\\\c.qlk";
        QTest::newRow("line break") << "/x/two\nlines.qlk";
        QTest::newRow("comment marks") << "/x/;#[section].qlk";
        QTest::newRow("non-ASCII") << "/x/Geheimnisse – Müller.qlk";
    }
    void recentFilePathsSurviveTheFile() {
        QFETCH(QString, path);
        // Each object lives for one statement only, so the first path has to be read back from
        // disk and written again by the second object before Reopen reads the list, newest first.
        AppSettings(SettingsPath(), FontPath()).AddToRecentFileList(path);
        AppSettings(SettingsPath(), FontPath()).AddToRecentFileList("/x/other.qlk");
        QCOMPARE(Reopen()->RecentFiles(), (QStringList{"/x/other.qlk", path}));
    }

    void relativeRecentPathIsMadeAbsolute() {
        AppSettings settings(SettingsPath(), FontPath());
        // A relative path is stored against the current working directory.
        settings.AddToRecentFileList("safe.qlk");
        QCOMPARE(settings.RecentFiles(), QStringList{QDir::currentPath() + "/safe.qlk"});
    }

    // The expected heights are negative pixel sizes that fit points × 96 / 72. For example, 10 pt
    // gives 13.3, stored as -13, and 72 pt gives -96.
    void fontConversionRoundTrip_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("height");
        QTest::newRow("regular 10pt") << "DejaVu Sans" << 10 << int(QFont::Normal) << false << -13;
        QTest::newRow("bold italic 12pt")
            << "Liberation Serif" << 12 << int(QFont::Bold) << true << -16;
        QTest::newRow("light 9pt") << "Noto Sans" << 9 << int(QFont::Light) << false << -12;
        QTest::newRow("large 72pt") << "Monospace" << 72 << int(QFont::Black) << true << -96;
        QTest::newRow("tiny 1pt") << "Sans" << 1 << int(QFont::Normal) << false << -1;
    }
    void fontConversionRoundTrip() {
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(int, height);
        // Underline follows the italic flag and strike-out is its opposite, so both flags are
        // checked both on and off across the rows.
        QFont font(family, points, weight, italic);
        font.setUnderline(italic);
        font.setStrikeOut(!italic);

        const LOGFONTA record = LogFontFromFont(font);
        QCOMPARE(record.lfHeight, height);
        // The weight number goes into the record unchanged.
        QCOMPARE(record.lfWeight, weight);
        QCOMPARE(QString::fromUtf8(record.lfFaceName), family);

        // The 30-point fallback differs from every row, so each value read back has to come from
        // the record.
        const QFont back = FontFromLogFont(record, QFont("Fallback", 30));
        QCOMPARE(back.family(), family);
        QCOMPARE(back.pointSize(), points);
        QCOMPARE(int(back.weight()), weight);
        QCOMPARE(back.italic(), italic);
        QCOMPARE(back.underline(), italic);
        QCOMPARE(back.strikeOut(), !italic);
    }

    void fontRecordEdgeCases() {
        const QFont fallback("Fallback", 30);
        // An all-zero record returns the fallback font unchanged.
        QCOMPARE(FontFromLogFont(LOGFONTA{}, fallback), fallback);  // no font chosen

        LOGFONTA windowsRecord{};
        std::strcpy(windowsRecord.lfFaceName, "Tahoma");
        windowsRecord.lfWeight = 0;  // "don't care"
        // A zero height keeps the fallback's 30 points, and a zero weight reads as Normal.
        const QFont unsized = FontFromLogFont(windowsRecord, fallback);
        QCOMPARE(unsized.pointSize(), 30);
        QCOMPARE(unsized.weight(), QFont::Normal);

        // The face name keeps 31 bytes and never ends inside a character.
        const QString thirtyAscii(30, u'a');
        // The 'é' takes two bytes in UTF-8. Thirty ASCII bytes plus those two would be 32, which
        // is one more than fits, so the whole character is dropped rather than half of it.
        const LOGFONTA cut = LogFontFromFont(QFont(thirtyAscii + QStringLiteral("é")));
        QCOMPARE(QByteArray(cut.lfFaceName), thirtyAscii.toUtf8());
        // Forty characters are cut to the first 31.
        const LOGFONTA full = LogFontFromFont(QFont(QString(40, u'b')));
        QCOMPARE(QByteArray(full.lfFaceName), QByteArray(31, 'b'));

        // A foreign record with no NUL in its face name is read within its 32 bytes.
        LOGFONTA unterminated{};
        // All 32 face-name bytes are 'c', so the whole array is the name and all 32 are read.
        std::memset(unterminated.lfFaceName, 'c', sizeof unterminated.lfFaceName);
        QCOMPARE(FontFromLogFont(unterminated, fallback).family(), QString(32, u'c'));
    }

    // Hostile heights from a hand-edited profile: the lowest int (whose negation overflows), the
    // highest (a font of a billion points) and both just inside the range, stored and read back.
    void fontHeightIsClampedOnReading_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("points");
        // Both extreme ints give 750 points, the same as -1000 px (1000 × 72 / 96 = 750), so 1000
        // px is the largest size kept.
        QTest::newRow("lowest int") << std::numeric_limits<int32_t>::min() << 750;
        QTest::newRow("highest int") << std::numeric_limits<int32_t>::max() << 750;
        QTest::newRow("1000 px") << -1000 << 750;
        // A height of 1 px works out to 0.75 pt, and the result is expected to be 1. A height of
        // -16 px gives 16 × 72 / 96 = 12 pt.
        QTest::newRow("1 px") << 1 << 1;
        QTest::newRow("16 px") << -16 << 12;
    }
    void fontHeightIsClampedOnReading() {
        QFETCH(int, height);
        QFETCH(int, points);
        LOGFONTA record{};
        std::strcpy(record.lfFaceName, "Tahoma");
        record.lfHeight = height;
        // The lowest int as weight is expected to read back as weight 1.
        record.lfWeight = std::numeric_limits<int32_t>::min();
        {
            AppSettings settings(SettingsPath(), FontPath());
            settings.WriteFontSetting(setting::kListViewFont, record);
        }
        // The record goes through the file and a new object before conversion, so the limits are
        // applied when reading, not when writing.
        const QFont font = FontFromLogFont(Reopen()->ReadFontSetting(setting::kListViewFont),
                                           QFont("Fallback", 9));
        QCOMPARE(font.pointSize(), points);
        QCOMPARE(font.weight(), QFont::Weight(1));
    }

    // Quotes at the very ends are removed, doubled ones included. Blanks and inner quotes are
    // kept, and a leading blank stops the stripping altogether.
    void trimCommandLinePath_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("path");
        QTest::newRow("quoted with blanks") << "\"/x/My Safe.qlk\""
                                            << "/x/My Safe.qlk";
        QTest::newRow("unquoted") << "/x/safe.qlk"
                                  << "/x/safe.qlk";
        QTest::newRow("one end only") << "\"/x/safe.qlk"
                                      << "/x/safe.qlk";
        QTest::newRow("doubled quotes") << "\"\"/x/a.qlk\"\""
                                        << "/x/a.qlk";
        QTest::newRow("blanks stay") << " \"/x/a.qlk\" "
                                     << " \"/x/a.qlk\" ";
        QTest::newRow("inner quote stays") << "\"/x/a\"b.qlk\""
                                           << "/x/a\"b.qlk";
        QTest::newRow("only quotes") << "\"\""
                                     << "";
    }
    void trimCommandLinePath() {
        QFETCH(QString, commandLine);
        QFETCH(QString, path);
        QCOMPARE(TrimCommandLinePath(commandLine), path);
    }

    // Only an existing regular file counts. A missing file, a directory and an empty path do not.
    void fileCanBeOpened() {
        const QString file = m_dir->filePath("safe.qlk");
        WriteFile(file, "x");
        QVERIFY(FileCanBeOpened(file));
        QVERIFY(!FileCanBeOpened(m_dir->filePath("missing.qlk")));
        QVERIFY(!FileCanBeOpened(m_dir->path()));
        QVERIFY(!FileCanBeOpened(QString()));
    }

    void unreadableFileCannotBeOpened() {
        const QString file = m_dir->filePath("locked.qlk");
        WriteFile(file, "x");
        // Only the owner's write bit is left, so a normal user cannot read the file.
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        // If the open still succeeds, the process can read the file anyway and the check cannot be
        // made.
        if (QFile(file).open(QIODevice::ReadOnly)) {
            QSKIP("running with rights that read any file");
        }
        QVERIFY(!FileCanBeOpened(file));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with init before
// each one.
QTEST_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
