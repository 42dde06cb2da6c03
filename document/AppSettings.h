// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "document/LogFont.h"
#include "document/RecentFiles.h"
#include "document/SettingKeys.h"
#include "store/PasswordGenerator.h"

class QSettings;
class QTemporaryDir;

namespace quillock {

// The user's settings: the view fonts in the profile file "BVQuillock.ini", and the show-values
// switch, the idle timeout, the recent-file list and the field key in the settings file. Both
// are INI files whose section and entry names are written exactly as named here. Every change is
// written to disk at once; nothing waits for the program to end.
class AppSettings {
  public:
    // The user's files: ~/.config/Brinvale/Quillock.conf and BVQuillock.ini beside it.
    AppSettings();
    AppSettings(const QString& settingsPath, const QString& fontFilePath);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    static QString DefaultSettingsPath();
    static QString DefaultFontFilePath();
    // The profile file the font records are kept in.
    QString FontFilePath() const;

    // The font record of `key` in section "Font"; all zero when it is missing or damaged.
    LOGFONTA ReadFontSetting(const AppSettingKey& key) const;
    // Writes the record at once; false when the profile file could not be written.
    bool WriteFontSetting(const AppSettingKey& key, const LOGFONTA& font);

    // "Status"/"Show": passwords are shown in clear text in the field list (default 0).
    int GetShowPasswords() const;
    void SetShowPasswords(int show);

    // "TimeExpiry"/"Needed" (default 1) and "TimeExpiry"/"Minutes" (default 5), as stored: a
    // small number of minutes is raised by the idle check, not here.
    void LoadTimeoutSettings(int& enabled, int& minutes) const;
    void SaveTimeoutSettings(int enabled, int minutes);
    // "TimeExpiry"/"OnLock": the open file is closed when the screen locks (default 1).
    int GetCloseOnLock() const;
    void SetCloseOnLock(int close);

    // "Clipboard"/"ClearSeconds" (default 10): how long a copied password stays on the
    // clipboard; 0 means until something else is copied. A negative or unreadable value reads as
    // the default.
    int ClipboardClearSeconds() const;

    // "Export"/"HideWarning": the user asked not to be warned again before an export to a
    // workbook (default 0).
    bool GetHideExportWarning() const;
    void SetHideExportWarning(bool hide);

    // "Generator"/...: the password generator's last choice of groups and length, shared with
    // the companion; unreadable entries read as the defaults.
    PasswordGenerator::Options GetGeneratorOptions() const;
    // Keeps the groups and the length of `options` (never the contained text).
    void SetGeneratorOptions(const PasswordGenerator::Options& options);

    // "Store"/"SealNewFiles": new files are sealed (default 1).
    bool GetSealNewFiles() const;
    void SetSealNewFiles(bool seal);
    // "Store"/"HideLegacyNotice": the user asked not to be told again what the legacy format
    // leaves open (default 0).
    bool GetHideLegacyNotice() const;
    void SetHideLegacyNotice(bool hide);

    // "Store"/"AutoSave": the open file is saved after every change (default 1).
    bool GetAutoSave() const;
    void SetAutoSave(bool save);

    // "Window"/...: a layout of the main window as Qt saved it; empty while none is stored.
    QByteArray WindowLayout(const AppSettingKey& key) const;
    // "Window"/"NameColumnWidth": the field list's name column as the window was closed with
    // it; 0 while none is stored or the entry is not a number. The list judges the width.
    int NameColumnWidth() const;
    // The layout is taken in memory, only where it differs from the stored one, and written by
    // FlushWindowLayout: one write of the file when the window closes, none when nothing moved.
    void SetWindowLayout(const AppSettingKey& key, const QByteArray& layout);
    void SetNameColumnWidth(int width);
    void FlushWindowLayout();
    // "Sync"/"Command": the program Synchronize starts, with its arguments (default empty).
    QString SyncCommand() const;
    void SetSyncCommand(const QString& command);
    // "Health"/"BreachedList": the list of breached password hashes last chosen (default empty).
    QString BreachedListPath() const;
    void SetBreachedListPath(const QString& path);

    // Absolute paths, most recent first.
    QStringList RecentFiles() const;
    // Puts `path` (made absolute) at the front, moving it there when it is already listed, and
    // drops what falls beyond the tenth entry. An empty path is ignored.
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(const QString& path);

    // "Store"/"FieldKey": the key the texts of password files are enciphered with. When it is
    // missing the default is written, so the user can see where it is kept.
    QString FieldKey() const;
    // The settings file itself; the store reads its shared entries ("Store"/"FieldKey" and
    // "Store"/"CodePage") from there exactly as the companion does.
    QString SettingsPath() const;

    // What kept a settings file from being used this run (see SettingsFile::Unusable), one
    // message each, for the window to show at start-up.
    const QStringList& Problems() const { return m_problems; }

  private:
    void WriteRecentFiles(const QStringList& files);
    // A profile over `path`, or over a file of this run when `path` must not be used.
    std::unique_ptr<QSettings> OpenProfile(const QString& path);

    QStringList m_problems;
    std::unique_ptr<QTemporaryDir> m_spareDirectory;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QSettings> m_fontFile;
};

}  // namespace quillock
