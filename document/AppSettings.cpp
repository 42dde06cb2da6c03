// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>

#include "store/FieldCipher.h"
#include "store/GeneratorSettings.h"
#include "store/SettingsFile.h"

namespace quillock {

namespace {

// The INI dialect of the settings files. Qt's own INI format percent-escapes blanks in names
// ("Recent%20File%20List") and gives values with commas back as lists, so the files use this
// plain one: "[Section]" lines and "Name=value" lines, in UTF-8. In a value a backslash, a line
// feed and a carriage return are written as \\, \n and \r; a value with blanks at either end or
// a leading double quote is put in double quotes. Lines starting with ';' or '#' are comments.

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString EscapeValue(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\') {
            text += QLatin1StringView("\\\\");
        } else if (c == u'\n') {
            text += QLatin1StringView("\\n");
        } else if (c == u'\r') {
            text += QLatin1StringView("\\r");
        } else {
            text += c;
        }
    }
    if (!text.isEmpty() &&
        (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == u'"')) {
        text = u'"' + text + u'"';
    }
    return text;
}

QString UnescapeValue(QStringView text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        text = text.mid(1, text.size() - 2);
    }
    QString value;
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] == u'\\' && (next == u'\\' || next == u'n' || next == u'r')) {
            value += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : QChar(u'\\');
            ++i;
        } else {
            // A lone backslash, as a hand-edited file may hold, stays as it is.
            value += text[i];
        }
    }
    return value;
}

bool ReadProfile(QIODevice& device, QSettings::SettingsMap& map) {
    const QString text = QString::fromUtf8(device.readAll());
    QString section;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#') {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            section = line.mid(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QStringView name = equals < 0 ? QStringView() : line.left(equals).trimmed();
        if (name.isEmpty()) {
            continue;  // not a setting; a damaged line costs only itself
        }
        const QString key = section.isEmpty() ? name.toString() : section + u'/' + name.toString();
        // As with the Windows profile calls, the first of two equal entries counts.
        if (!map.contains(key)) {
            map.insert(key, UnescapeValue(line.mid(equals + 1)));
        }
    }
    return true;
}

// What makes the settings file at `path` unfit to be read or written over; empty when it is fit.
QString UnusableReason(const QString& path) {
    const std::optional<std::string> reason =
        SettingsFile::Unusable(std::filesystem::path(QFile::encodeName(path).toStdString()));
    return reason ? QString::fromStdString(*reason) : QString();
}

bool WriteProfile(QIODevice& device, const QSettings::SettingsMap& map) {
    // Never over a device, a pipe or a link to one (the save would put a regular file in its
    // place): the write is refused, and the settings file stays as it is.
    if (const auto* file = qobject_cast<const QFileDevice*>(&device);
        file != nullptr && !UnusableReason(file->fileName()).isEmpty())
        return false;
    // Entries without a section must come before the first section header, so the entries are
    // gathered by section first; the empty name sorts first.
    QMap<QString, QString> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section] +=
            it.key().mid(slash + 1) + u'=' + EscapeValue(it.value().toString()) + u'\n';
    }
    QString text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!it.key().isEmpty()) {
            if (!text.isEmpty()) {
                text += u'\n';
            }
            text += u'[' + it.key() + QLatin1StringView("]\n");
        }
        text += it.value();
    }
    const QByteArray bytes = text.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format ProfileFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), ReadProfile, WriteProfile);
    return format;
}

// Writes the pending values out and leaves the file readable by its owner only: it holds the
// field key and the paths of the password files.
void SyncPrivately(QSettings& settings) {
    // A sync reads the file again before it writes: a pipe put there since would block the
    // window, a device never end.
    if (!UnusableReason(settings.fileName()).isEmpty())
        return;
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString RecentFileKey(int number) {
    return setting::kRecentFile.Path().arg(number);
}

// An entry read as a number; a value that is not one reads as the key's default.
int ReadInt(const QSettings& settings, const AppSettingKey& key) {
    bool ok = false;
    const int value = settings.value(key.Path()).toInt(&ok);
    return ok ? value : QByteArray(key.defaultValue).toInt();
}

QString NormalisedPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

AppSettings::AppSettings() : AppSettings(DefaultSettingsPath(), DefaultFontFilePath()) {}

AppSettings::AppSettings(const QString& settingsPath, const QString& fontFilePath)
    : m_settings(OpenProfile(settingsPath)), m_fontFile(OpenProfile(fontFilePath)) {}

std::unique_ptr<QSettings> AppSettings::OpenProfile(const QString& path) {
    const QString reason = UnusableReason(path);
    if (reason.isEmpty())
        return std::make_unique<QSettings>(path, ProfileFormat());
    // Reading it could block (a pipe) or take very long (a huge file), and writing would replace
    // what is there. The settings of this run go to a file of its own that goes with it.
    m_problems += QStringLiteral("The settings file \"%1\" is not used: %2. Quillock starts with "
                                 "default settings, and changes to them last until it closes.")
                      .arg(path, reason);
    if (!m_spareDirectory)
        m_spareDirectory = std::make_unique<QTemporaryDir>();
    return std::make_unique<QSettings>(
        m_spareDirectory->filePath(QFileInfo(path).fileName()), ProfileFormat());
}

AppSettings::~AppSettings() = default;

QString AppSettings::DefaultSettingsPath() {
    return QSettings(ProfileFormat(), QSettings::UserScope, QStringLiteral("Brinvale"),
                     QStringLiteral("Quillock"))
        .fileName();
}

QString AppSettings::DefaultFontFilePath() {
    return QFileInfo(DefaultSettingsPath()).absolutePath() + QStringLiteral("/BVQuillock.ini");
}

QString AppSettings::FontFilePath() const {
    return m_fontFile->fileName();
}

LOGFONTA AppSettings::ReadFontSetting(const AppSettingKey& key) const {
    const std::optional<QByteArray> bytes =
        DecodeProfileStruct(m_fontFile->value(key.Path()).toString(), kLogFontSize);
    return bytes ? LogFontFromBytes(*bytes) : LOGFONTA{};
}

bool AppSettings::WriteFontSetting(const AppSettingKey& key, const LOGFONTA& font) {
    m_fontFile->setValue(key.Path(), EncodeProfileStruct(LogFontToBytes(font)));
    SyncPrivately(*m_fontFile);
    return m_fontFile->status() == QSettings::NoError;
}

int AppSettings::GetShowPasswords() const {
    return ReadInt(*m_settings, setting::kShowValues);
}

void AppSettings::SetShowPasswords(int show) {
    m_settings->setValue(setting::kShowValues.Path(), show);
    SyncPrivately(*m_settings);
}

void AppSettings::LoadTimeoutSettings(int& enabled, int& minutes) const {
    enabled = ReadInt(*m_settings, setting::kTimeoutNeeded);
    minutes = ReadInt(*m_settings, setting::kTimeoutMinutes);
}

void AppSettings::SaveTimeoutSettings(int enabled, int minutes) {
    m_settings->setValue(setting::kTimeoutNeeded.Path(), enabled);
    m_settings->setValue(setting::kTimeoutMinutes.Path(), minutes);
    SyncPrivately(*m_settings);
}

int AppSettings::ClipboardClearSeconds() const {
    const int seconds = ReadInt(*m_settings, setting::kClipboardClearSeconds);
    return seconds >= 0 ? seconds
                        : QByteArray(setting::kClipboardClearSeconds.defaultValue).toInt();
}

QByteArray AppSettings::WindowLayout(const AppSettingKey& key) const {
    return QByteArray::fromBase64(m_settings->value(key.Path()).toString().toLatin1());
}

void AppSettings::SetWindowLayout(const AppSettingKey& key, const QByteArray& layout) {
    // Text, not bytes: the settings file holds lines of text only.
    const QString text = QString::fromLatin1(layout.toBase64());
    if (m_settings->value(key.Path()).toString() != text)
        m_settings->setValue(key.Path(), text);
}

int AppSettings::NameColumnWidth() const {
    return ReadInt(*m_settings, setting::kNameColumnWidth);
}

void AppSettings::SetNameColumnWidth(int width) {
    if (!m_settings->contains(setting::kNameColumnWidth.Path()) || NameColumnWidth() != width)
        m_settings->setValue(setting::kNameColumnWidth.Path(), width);
}

void AppSettings::FlushWindowLayout() {
    // QSettings writes the file only when something is pending.
    SyncPrivately(*m_settings);
}

int AppSettings::GetCloseOnLock() const {
    return ReadInt(*m_settings, setting::kTimeoutOnLock);
}

void AppSettings::SetCloseOnLock(int close) {
    m_settings->setValue(setting::kTimeoutOnLock.Path(), close);
    SyncPrivately(*m_settings);
}

bool AppSettings::GetHideExportWarning() const {
    return ReadInt(*m_settings, setting::kHideExportWarning) != 0;
}

void AppSettings::SetHideExportWarning(bool hide) {
    m_settings->setValue(setting::kHideExportWarning.Path(), hide ? 1 : 0);
    SyncPrivately(*m_settings);
}

PasswordGenerator::Options AppSettings::GetGeneratorOptions() const {
    // The companion may have changed the choice since the file was last read.
    m_settings->sync();
    return GeneratorSettings::Read([this](const SettingKey& key) {
        const QString path = QString::fromUtf8(key.section.data(), key.section.size()) + u'/' +
                             QString::fromUtf8(key.name.data(), key.name.size());
        return m_settings->value(path).toString().toStdString();
    });
}

void AppSettings::SetGeneratorOptions(const PasswordGenerator::Options& options) {
    for (const auto& [key, value] : GeneratorSettings::Entries(options)) {
        const QString path = QString::fromUtf8(key.section.data(), key.section.size()) + u'/' +
                             QString::fromUtf8(key.name.data(), key.name.size());
        m_settings->setValue(path, QString::fromStdString(value));
    }
    SyncPrivately(*m_settings);
}

bool AppSettings::GetSealNewFiles() const {
    return ReadInt(*m_settings, setting::kSealNewFiles) != 0;
}

void AppSettings::SetSealNewFiles(bool seal) {
    m_settings->setValue(setting::kSealNewFiles.Path(), seal ? 1 : 0);
    SyncPrivately(*m_settings);
}

bool AppSettings::GetHideLegacyNotice() const {
    return ReadInt(*m_settings, setting::kHideLegacyNotice) != 0;
}

void AppSettings::SetHideLegacyNotice(bool hide) {
    m_settings->setValue(setting::kHideLegacyNotice.Path(), hide ? 1 : 0);
    SyncPrivately(*m_settings);
}

bool AppSettings::GetAutoSave() const {
    return ReadInt(*m_settings, setting::kAutoSave) != 0;
}

void AppSettings::SetAutoSave(bool save) {
    m_settings->setValue(setting::kAutoSave.Path(), save ? 1 : 0);
    SyncPrivately(*m_settings);
}

QString AppSettings::SyncCommand() const {
    return m_settings
        ->value(setting::kSyncCommand.Path(),
                QString::fromLatin1(setting::kSyncCommand.defaultValue))
        .toString();
}

void AppSettings::SetSyncCommand(const QString& command) {
    m_settings->setValue(setting::kSyncCommand.Path(), command);
    m_settings->sync();
}

QString AppSettings::BreachedListPath() const {
    return m_settings->value(setting::kBreachedList.Path(), QString()).toString();
}

void AppSettings::SetBreachedListPath(const QString& path) {
    m_settings->setValue(setting::kBreachedList.Path(), path);
    m_settings->sync();
}

QStringList AppSettings::RecentFiles() const {
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = m_settings->value(RecentFileKey(i)).toString();
        if (!file.isEmpty()) {
            files.append(file);
        }
    }
    return files;
}

void AppSettings::AddToRecentFileList(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    WriteRecentFiles(WithRecentFile(RecentFiles(), NormalisedPath(path)));
}

void AppSettings::RemoveFromRecentFileList(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QStringList files = RecentFiles();
    const QStringList rest = WithoutRecentFile(files, NormalisedPath(path));
    if (rest.size() != files.size()) {
        WriteRecentFiles(rest);
    }
}

void AppSettings::WriteRecentFiles(const QStringList& files) {
    for (int i = 1; i <= kRecentFileCount; ++i) {
        if (i <= files.size()) {
            m_settings->setValue(RecentFileKey(i), files[i - 1]);
        } else {
            m_settings->remove(RecentFileKey(i));
        }
    }
    SyncPrivately(*m_settings);
}

QString AppSettings::FieldKey() const {
    const QString key = m_settings->value(setting::kFieldKey.Path()).toString();
    if (!key.isEmpty()) {
        return key;
    }
    const QString defaultKey = QString::fromLatin1(kDefaultFieldKey.data(),
                                                   static_cast<qsizetype>(kDefaultFieldKey.size()));
    m_settings->setValue(setting::kFieldKey.Path(), defaultKey);
    SyncPrivately(*m_settings);
    return defaultKey;
}

QString AppSettings::SettingsPath() const {
    return m_settings->fileName();
}

}  // namespace quillock
