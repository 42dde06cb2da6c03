// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

#include "store/SettingKey.h"

namespace quillock {

// One entry of the settings files: its section, its name and the value it has while the file
// does not hold it. (The store's SettingKey names the entries the companion reads too.)
struct AppSettingKey {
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
inline constexpr AppSettingKey kShowValues{"Status", "Show", "0"};
// The idle timeout: on or off, and the minutes of quiet before the open file is closed.
inline constexpr AppSettingKey kTimeoutNeeded{"TimeExpiry", "Needed", "1"};
inline constexpr AppSettingKey kTimeoutMinutes{"TimeExpiry", "Minutes", "5"};
// The open file is also closed when the screen locks or the computer goes to sleep (1) or not.
inline constexpr AppSettingKey kTimeoutOnLock{"TimeExpiry", "OnLock", "1"};
// The key the texts of password files are enciphered with; empty stands for the key every
// file has used so far (kDefaultFieldKey). Shared with quillock-cli.
inline constexpr AppSettingKey kFieldKey{"Store", "FieldKey", ""};
// The Windows code page of the texts in password files. Shared with quillock-cli.
inline constexpr AppSettingKey kCodePage{"Store", "CodePage", "1252"};
// New password files (and templates) are sealed (1) or written in the legacy format (0); the New
// File dialog's box starts from it. Sealed unless the user asks otherwise: a legacy file can be
// read by anyone who has a copy of it.
inline constexpr AppSettingKey kSealNewFiles{"Store", "SealNewFiles", "1"};
// The note on what the legacy format leaves open, shown when such a file is opened: shown (0)
// or not any more (1, "Do not show again").
inline constexpr AppSettingKey kHideLegacyNotice{"Store", "HideLegacyNotice", "0"};
// The open file is saved after every completed change (1) or only at Save and the other save
// points (0).
inline constexpr AppSettingKey kAutoSave{"Store", "AutoSave", "1"};
// The recent-file list: File1 (most recent) to File10.
inline constexpr AppSettingKey kRecentFile{"Recent File List", "File%1", ""};
// Seconds a copied password stays on the clipboard before it is cleared; 0 keeps it there.
inline constexpr AppSettingKey kClipboardClearSeconds{"Clipboard", "ClearSeconds", "10"};
// The warning before an export to a workbook, which holds the passwords in clear: shown (0) or
// not any more (1, "Do not show again").
inline constexpr AppSettingKey kHideExportWarning{"Export", "HideWarning", "0"};
// The main window's place and size and its splitters' positions, as Qt saves them (base64);
// empty until the window is first closed.
inline constexpr AppSettingKey kWindowGeometry{"Window", "Geometry", ""};
inline constexpr AppSettingKey kMainSplitter{"Window", "MainSplitter", ""};
inline constexpr AppSettingKey kRightSplitter{"Window", "RightSplitter", ""};
// The width in pixels of the field list's name column; 0 until the window is first closed.
inline constexpr AppSettingKey kNameColumnWidth{"Window", "NameColumnWidth", "0"};
// The program Synchronize starts before it reloads the open file: the program and its
// arguments, split like a command line (double quotes group words) but never run through a
// shell; empty starts nothing.
inline constexpr AppSettingKey kSyncCommand{"Sync", "Command", ""};
// The local copy of the list of breached password hashes the password health check looks
// passwords up in; empty until the user chooses one.
inline constexpr AppSettingKey kBreachedList{"Health", "BreachedList", ""};
// The three view fonts, in BVQuillock.ini.
inline constexpr AppSettingKey kListViewFont{"Font", "ListViewFont", ""};
inline constexpr AppSettingKey kTreeViewFont{"Font", "TreeViewFont", ""};
inline constexpr AppSettingKey kNotesViewFont{"Font", "NotesViewFont", ""};

// The entries the companion reads as well are defined once, by the store.
static_assert(std::string_view(kFieldKey.section) == kFieldKeySetting.section &&
              std::string_view(kFieldKey.name) == kFieldKeySetting.name);
static_assert(std::string_view(kCodePage.section) == kCodePageSetting.section &&
              std::string_view(kCodePage.name) == kCodePageSetting.name &&
              std::string_view(kCodePage.defaultValue) == kCodePageSetting.defaultValue);

}  // namespace setting

}  // namespace quillock
