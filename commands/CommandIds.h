// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Command IDs. Menus, the toolbar, the shortcut bar, context menus and accelerators all send
// these numbers; the standard ones keep the values users' muscle memory and old builds knew.
namespace quillock::cmd {

enum : int {
    // File
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_MRU_FIRST = 57616,  // the recent files: 57616 to 57625
    ID_FILE_MRU_LAST = 57625,
    ID_SAVE_FILE = 32795,
    ID_SAVE_AS = 32804,
    ID_DELETE_FILE = 32792,
    ID_CLOSE_FILE = 32793,
    ID_NEW_TEMPLATE = 32805,
    ID_LOAD_FROM_TEMPLATE = 32801,
    ID_EDIT_TEMPLATE = 32802,
    ID_SAVE_AS_TEMPLATE = 32803,
    ID_EXPORT_EXCEL = 32818,
    ID_MERGE_FROM_FILE = 32827,
    ID_APP_EXIT = 57665,
    // Category and item
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,

    ID_ADD_CATEGORY = 32771,
    ID_MODIFY_CATEGORY = 32772,
    ID_DELETE_CATEGORY = 32773,
    ID_ADD_ITEM = 32774,
    ID_MODIFY_ITEM = 32775,
    ID_DELETE_ITEM = 32776,
    ID_REFRESH = 32777,
    ID_SYNCHRONIZE = 32778,
    ID_COPY_CATEGORY = 32796,
    ID_COPY_ITEM = 32797,
    ID_MODIFY = 32781,
    ID_DELETE = 32782,
    ID_CREATE_COPY = 32800,
    ID_SORT_ALPHABETICAL = 32807,
    ID_SORT_REVERSE = 32808,
    ID_SORT_CATEGORIES_FIRST = 32809,
    ID_SORT_PASSWORDS_FIRST = 32810,
    ID_MOVE_UP = 32811,
    ID_MOVE_DOWN = 32812,
    ID_EXPAND_ALL = 32813,
    ID_COLLAPSE_ALL = 32814,
    ID_IMPORT_QUILLOCK = 32815,
    ID_IMPORT_COMMA = 32816,
    ID_IMPORT_TAB = 32817,
    // Imports and exports of the formats of the store's format table: the id of a format is the
    // first of its block plus the format's place in the table (see ImportFormatOf).
    ID_IMPORT_ANY_FORMAT = 32840,
    ID_IMPORT_FORMAT_FIRST = 32841,
    ID_IMPORT_FORMAT_LAST = 32859,
    ID_EXPORT_FORMAT_FIRST = 32860,
    ID_EXPORT_FORMAT_LAST = 32879,
    // File settings
    ID_EDIT_CUSTOM_FIELDS = 32785,
    ID_COLOR_SETTINGS = 32786,
    ID_CHANGE_PASSWORD = 32787,
    ID_CHANGE_HINT = 32788,
    ID_SEAL_FILE = 32825,
    // Tools
    ID_PASSWORD_GENERATOR = 32819,
    ID_FONT_PREFERENCE = 32779,
    ID_APP_PREFERENCE = 32822,
    ID_PASSWORD_HEALTH = 32826,
    // View
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_THEME_OFFICE_XP = 32820,
    ID_THEME_OFFICE_2003 = 32821,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    // Copying an item's fields without showing them
    ID_COPY_USER_NAME = 32900,
    ID_COPY_PASSWORD = 32901,
    // One-time codes kept with an item
    ID_SET_UP_ONE_TIME_CODE = 32902,
    ID_COPY_ONE_TIME_CODE = 32903,
    // Help
    ID_HELP = 32780,
    ID_WEBSITE = 32824,
    ID_APP_ABOUT = 57664,
    // Caption bar
    ID_FIND_GO = 5557,
    ID_FILE_CAPTION = 5560,
};

}  // namespace quillock::cmd
