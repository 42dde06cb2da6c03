#pragma once

#include <QString>

namespace quillock {

// One entry of the settings files: its section, its name and the value it has while the file
// does not hold it.
struct SettingKey {
    const char* section;
    const char* name;
    const char* defaultValue;

    // The key as QSettings names it, "Section/Name".
    QString Path() const {
        return QLatin1StringView(section) + QLatin1Char('/') + QLatin1StringView(name);
    }
};

// Every entry the program keeps, in one place. The settings file is
// ~/.config/Brinvale/Quillock.conf; the font records live in BVQuillock.ini beside it.
namespace setting {

// The field list shows the values of items in clear text (1) or masked (0).
inline constexpr SettingKey kShowValues{"Status", "Show", "0"};
// The idle timeout: on or off, and the minutes of quiet before the open file is closed.
inline constexpr SettingKey kTimeoutNeeded{"TimeExpiry", "Needed", "1"};
inline constexpr SettingKey kTimeoutMinutes{"TimeExpiry", "Minutes", "5"};
// The key the texts of password files are enciphered with; empty stands for the key every
// file has used so far (kDefaultFieldKey). Shared with quillock-cli.
inline constexpr SettingKey kFieldKey{"Store", "FieldKey", ""};
// The Windows code page of the texts in password files. Shared with quillock-cli.
inline constexpr SettingKey kCodePage{"Store", "CodePage", "1252"};
// The recent-file list: File1 (most recent) to File10.
inline constexpr SettingKey kRecentFile{"Recent File List", "File%1", ""};
// The warning before an export to a workbook, which holds the passwords in clear: shown (0) or
// not any more (1, "Do not show again").
inline constexpr SettingKey kHideExportWarning{"Export", "HideWarning", "0"};
// The three view fonts, in BVQuillock.ini.
inline constexpr SettingKey kListViewFont{"Font", "ListViewFont", ""};
inline constexpr SettingKey kTreeViewFont{"Font", "TreeViewFont", ""};
inline constexpr SettingKey kNotesViewFont{"Font", "NotesViewFont", ""};

}  // namespace setting

}  // namespace quillock
