// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CommandTable.h"

#include <deque>
#include <string>
#include <unordered_map>

#include "commands/CommandIds.h"
#include "store/FormatTable.h"

namespace quillock {

using namespace cmd;
using R = EnableRule;

// Each kind test requires hasSelection, so a selectedKind left over without a selection enables
// nothing: with fileOpen true, hasSelection false and selectedKind Item, FileOpenItem gives false.
// Every rule but Always and Selection also requires an open file.
bool IsAllowedByRule(EnableRule rule, const CommandState& s) noexcept {
    const bool kindRootOrCategory = s.hasSelection && (s.selectedKind == NodeKind::Root ||
                                                       s.selectedKind == NodeKind::Category);
    const bool kindCategory = s.hasSelection && s.selectedKind == NodeKind::Category;
    const bool kindItem = s.hasSelection && s.selectedKind == NodeKind::Item;
    switch (rule) {
        case R::Always:
            return true;
        case R::FileOpen:
            return s.fileOpen;
        case R::FileOpenWithPath:
            // Custom fields and colour settings use this rule, so they stay disabled until the
            // open file has a path.
            return s.fileOpen && s.pathSet;
        case R::FileOpenWithSelection:
            // Add Item uses this rule, so it is enabled with any selection, the root included.
            return s.fileOpen && s.hasSelection;
        case R::FileOpenRootOrCategory:
            // Imports and Modify and Delete of a category use this rule, so they are enabled with
            // the root selected as well, while Copy Category needs a category.
            return s.fileOpen && kindRootOrCategory;
        case R::FileOpenCategory:
            return s.fileOpen && kindCategory;
        case R::FileOpenItem:
            return s.fileOpen && kindItem;
        case R::FileOpenCategoryOrItem:
            return s.fileOpen && (kindCategory || kindItem);
        // Selection ignores fileOpen, so Modify and Delete follow the selection alone.
        case R::Selection:
            return s.hasSelection;
        case R::CanUndo:
            return s.fileOpen && s.canUndo;
        case R::CanRedo:
            return s.fileOpen && s.canRedo;
    }
    // Reached only by a value outside the listed rules, which enables nothing.
    return false;
}

// Only Foreign formats with a reader, in table order; this same list gives both the command
// table's import entries and the import submenus, so their ids match.
std::vector<const InterchangeFormat*> ImportMenuFormats() {
    std::vector<const InterchangeFormat*> formats;
    // FormatTable::All() is iterated by reference, so the collected pointers point at the table's
    // own entries, as PlaceInTable needs.
    for (const InterchangeFormat& format : FormatTable::All()) {
        if (format.kind == InterchangeFormat::Kind::Foreign && format.read != nullptr)
            formats.push_back(&format);
    }
    return formats;
}

// The export counterpart: Foreign formats with a writer, in table order.
std::vector<const InterchangeFormat*> ExportMenuFormats() {
    std::vector<const InterchangeFormat*> formats;
    for (const InterchangeFormat& format : FormatTable::All()) {
        if (format.kind == InterchangeFormat::Kind::Foreign && format.write != nullptr)
            formats.push_back(&format);
    }
    return formats;
}

namespace {

// The place is the pointer distance from the table's first entry, so format must be an element of
// FormatTable::All() itself, not a copy. The third entry gives 2, so its import command is 32841 +
// 2 = 32843 and its export command 32860 + 2 = 32862.
int PlaceInTable(const InterchangeFormat& format) {
    return static_cast<int>(&format - FormatTable::All().data());
}

const InterchangeFormat* FormatAt(int id, int first, int last) {
    const auto& all = FormatTable::All();
    // The import block holds 19 ids, 32841 to 32859, and the export block 20, 32860 to 32879; an
    // id outside its block or past the table's end finds nothing: with five formats, 32846 lies in
    // the import block but 32846 - 32841 = 5 is not below 5, so it gives nullptr.
    if (id < first || id > last || id - first >= static_cast<int>(all.size()))
        return nullptr;
    return &all[static_cast<std::size_t>(id - first)];
}

// The table's entries of the format commands, their texts kept for the program's lifetime.
void AddFormatCommands(std::vector<CommandInfo>& table) {
    // A deque keeps its strings in place as more are added, so the character pointers stored in
    // the table stay valid for the program's lifetime; a vector could move them when it grows.
    static std::deque<std::string> texts;
    // keep moves the text into the deque and hands back a pointer to the stored copy's characters.
    const auto keep = [](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    for (const InterchangeFormat* format : ImportMenuFormats()) {
        const std::string name(format->name);
        // Each entry takes its id from the format's place and its texts from the format's name;
        // the nullptr and -1 fields match those of the menu-only entries in ownCommands, and
        // imports need an open file with the root or a category selected.
        table.push_back({ImportCommandOf(*format), keep("From " + name + "..."), nullptr,
                         keep("Import passwords from a " + name + " export of another program"),
                         nullptr, -1, EnableRule::FileOpenRootOrCategory});
    }
    // The import that tells the format by content comes after the per-format imports, with the
    // same rule; its texts are literals, so they need no keeping.
    table.push_back({ID_IMPORT_ANY_FORMAT, "From Any Supported File...", nullptr,
                     "Import passwords from a file of any supported format, told by its content",
                     nullptr, -1, EnableRule::FileOpenRootOrCategory});
    for (const InterchangeFormat* format : ExportMenuFormats()) {
        const std::string name(format->name);
        // Exports need only an open file, unlike imports, which also need the root or a category
        // selected.
        table.push_back({ExportCommandOf(*format), keep("To " + name + "..."), nullptr,
                         keep("Export the open file to a " + name + " file"), nullptr, -1,
                         EnableRule::FileOpen});
    }
}

}  // namespace

// Ids made this way are the ones ImportFormatOf maps back: ImportFormatOf(ImportCommandOf(f)) is
// &f while f's place fits both the table and the block.
int ImportCommandOf(const InterchangeFormat& format) {
    return ID_IMPORT_FORMAT_FIRST + PlaceInTable(format);
}

int ExportCommandOf(const InterchangeFormat& format) {
    return ID_EXPORT_FORMAT_FIRST + PlaceInTable(format);
}

// An id outside the import block, such as an export id, gives nullptr.
const InterchangeFormat* ImportFormatOf(int id) {
    return FormatAt(id, ID_IMPORT_FORMAT_FIRST, ID_IMPORT_FORMAT_LAST);
}

// The export counterpart, for ids 32860 to 32879.
const InterchangeFormat* ExportFormatOf(int id) {
    return FormatAt(id, ID_EXPORT_FORMAT_FIRST, ID_EXPORT_FORMAT_LAST);
}

// Returns one table shared by the whole program; the first call builds it.
const std::vector<CommandInfo>& CommandTable() {
    // The hand-written commands; the rule in each entry's last field decides its enabling through
    // IsAllowedByRule.
    static const std::vector<CommandInfo> ownCommands{
        // File
        {ID_FILE_NEW, "&New File", "Ctrl+N", "Create a new document", "New", 0, R::Always},
        {ID_FILE_OPEN, "&Open...", "Ctrl+O", "Open an existing document", "Open", 1, R::Always},
        {ID_SAVE_FILE, "Save", "Ctrl+S", "Save the active document", "Save", 2, R::FileOpen},
        {ID_SAVE_AS, "Save As", nullptr, "Save the active document with a new name", nullptr, -1,
         R::FileOpen},
        {ID_DELETE_FILE, "Delete", nullptr, "Delete the open file and all its contents", nullptr,
         -1, R::FileOpen},
        {ID_CLOSE_FILE, "Close", nullptr, "Close the active document", nullptr, -1, R::FileOpen},
        {ID_NEW_TEMPLATE, "New &Template", "Ctrl+T", "Create a new template", nullptr, -1,
         R::Always},
        {ID_LOAD_FROM_TEMPLATE, "Load From Template", "Ctrl+L", "Create a new file from a template",
         nullptr, -1, R::Always},
        {ID_EDIT_TEMPLATE, "Edit Template", nullptr, "Open a template for editing", nullptr, -1,
         R::Always},
        {ID_SAVE_AS_TEMPLATE, "Save As Template", nullptr, "Save the open file as a template",
         nullptr, -1, R::Always},
        {ID_MERGE_FROM_FILE, "Merge From File...", nullptr,
         "Bring in the changes of another copy of the open file", nullptr, -1, R::FileOpen},
        {ID_EXPORT_EXCEL, "Export to MS Excel", nullptr,
         "Export the open file to a spreadsheet workbook", nullptr, -1, R::FileOpen},
        // Edit; the menu names the change ("Undo Delete Item") while one is there.
        {ID_EDIT_UNDO, "&Undo", "Ctrl+Z", "Take back the last change", nullptr, -1, R::CanUndo},
        {ID_EDIT_REDO, "&Redo", "Ctrl+Y; Ctrl+Shift+Z", "Make the change taken back again", nullptr,
         -1, R::CanRedo},
        {ID_APP_EXIT, "E&xit", nullptr, "Quit the application", nullptr, -1, R::Always},
        // Category and item
        {ID_ADD_CATEGORY, "Add Category", nullptr, "Adds a Category", "New Category", 3,
         R::FileOpen},
        {ID_MODIFY_CATEGORY, "Modify", nullptr, "Modify the selected category", nullptr, -1,
         R::FileOpenRootOrCategory},
        {ID_DELETE_CATEGORY, "Delete", nullptr, "Delete the selected category", nullptr, -1,
         R::FileOpenRootOrCategory},
        {ID_COPY_CATEGORY, "Create Copy", nullptr, "Creates a Copy of the selected category",
         nullptr, -1, R::FileOpenCategory},
        {ID_ADD_ITEM, "Add Item", nullptr, "Adds an Item", "New Item", 4, R::FileOpenWithSelection},
        {ID_MODIFY_ITEM, "Modify", nullptr, "Modify the selected item", nullptr, -1,
         R::FileOpenItem},
        {ID_DELETE_ITEM, "Delete", nullptr, "Delete the selected item", nullptr, -1,
         R::FileOpenItem},
        {ID_COPY_ITEM, "Create Copy", nullptr, "Creates a Copy of the selected item", nullptr, -1,
         R::FileOpenItem},
        {ID_MODIFY, "Modify", nullptr, "Modify", "Modify", 5, R::Selection},
        {ID_DELETE, "Delete", nullptr, "Delete", "Delete", 6, R::Selection},
        {ID_MOVE_UP, "Move up", nullptr, "Move up", "Move up", 7, R::Always},
        {ID_MOVE_DOWN, "Move down", nullptr, "Move down", "Move down", 8, R::Always},
        {ID_CREATE_COPY, "Create Copy", nullptr, "Creates a Copy", "Creates a Copy", 9,
         R::FileOpenCategoryOrItem},
        {ID_EXPAND_ALL, "Expand All", nullptr, "Expand All", "Expand All", 10, R::Always},
        {ID_COLLAPSE_ALL, "Collapse All", nullptr, "Collapse All", "Collapse All", 11, R::Always},
        {ID_SORT_ALPHABETICAL, "Alphabetical", nullptr, "Sort the child items alphabetically",
         nullptr, -1, R::Always},
        {ID_SORT_REVERSE, "Reverse Alphabetical", nullptr,
         "Sort the child items in reverse alphabetical order", nullptr, -1, R::Always},
        {ID_SORT_CATEGORIES_FIRST, "Categories First", nullptr, "Sort the child items by kind",
         nullptr, -1, R::Always},
        {ID_SORT_PASSWORDS_FIRST, "Passwords First", nullptr, "Sort the child items by kind",
         nullptr, -1, R::Always},
        {ID_REFRESH, "Refresh", nullptr, "Save the open file and read it back", nullptr, -1,
         R::FileOpen},
        {ID_IMPORT_QUILLOCK, "From Quillock Files", nullptr,
         "Import passwords from another Quillock file", nullptr, -1, R::FileOpenRootOrCategory},
        {ID_IMPORT_COMMA, "From Comma Separated Files", nullptr,
         "Import passwords from a comma separated file: "
         "Title,User Id,Password,Hint Question,Hint Answer,Notes",
         nullptr, -1, R::FileOpenRootOrCategory},
        {ID_IMPORT_TAB, "From Tab Delimited Files", nullptr,
         "Import passwords from a tab separated file: "
         "Title, User Id, Password, Hint Question, Hint Answer, Notes separated by tabs",
         nullptr, -1, R::FileOpenRootOrCategory},
        {ID_COPY_USER_NAME, "Copy User Name", "Ctrl+B",
         "Copy the user name of the selected item without showing it", nullptr, -1,
         R::FileOpenItem},
        {ID_COPY_PASSWORD, "Copy Password", "Ctrl+C",
         "Copy the password of the selected item without showing it", nullptr, -1, R::FileOpenItem},
        {ID_SET_UP_ONE_TIME_CODE, "Set Up One-Time Code...", nullptr,
         "Keep the settings of a one-time code (an otpauth:// address or a secret) with the "
         "selected item",
         nullptr, -1, R::FileOpenItem},
        // Ctrl+T is New Template's; the field list takes it for this while it shows a code.
        {ID_COPY_ONE_TIME_CODE, "Copy One-Time Code", nullptr,
         "Copy the current one-time code of the selected item", nullptr, -1, R::FileOpenItem},
        // File settings
        {ID_EDIT_CUSTOM_FIELDS, "Edit Custom Fields", nullptr, "Edit Custom Fields",
         "Edit Custom Fields", 12, R::FileOpenWithPath},
        {ID_COLOR_SETTINGS, "Color Settings", nullptr, "Color Settings", "Color Settings", 13,
         R::FileOpenWithPath},
        {ID_CHANGE_PASSWORD, "Change Password", nullptr, "Change the master password", nullptr, -1,
         R::FileOpen},
        {ID_CHANGE_HINT, "Change Hint Qn. && Answer", nullptr,
         "Change the hint question and answer", nullptr, -1, R::FileOpen},
        {ID_SEAL_FILE, "Seal File with Strong Encryption", nullptr,
         "Encrypt the open file with its master password, so that it cannot be read without it",
         nullptr, -1, R::FileOpen},
        // Tools
        {ID_PASSWORD_GENERATOR, "Password Generator", nullptr, "Generate a password", nullptr, -1,
         R::Always},
        {ID_PASSWORD_HEALTH, "Password Health...", nullptr,
         "Report weak, reused and breached passwords in the open file", nullptr, -1, R::FileOpen},
        {ID_FONT_PREFERENCE, "Font Preference", nullptr, "Preferences", "Preferences", 14,
         R::Always},
        {ID_APP_PREFERENCE, "Application Preference", nullptr, "Set the idle timeout", nullptr, -1,
         R::Always},
        {ID_SYNCHRONIZE, "Synchronize", nullptr, "Synchronize", nullptr, -1, R::Always},
        // View
        {ID_VIEW_TOOLBAR, "&Toolbar", nullptr, "Show or hide the toolbar", nullptr, -1, R::Always},
        {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, "Show or hide the status bar", nullptr, -1,
         R::Always},
        {ID_THEME_OFFICE_XP, "Office XP", nullptr, "Office XP", nullptr, -1, R::Always},
        {ID_THEME_OFFICE_2003, "Office 2003", nullptr, "Office 2003", nullptr, -1, R::Always},
        {ID_NEXT_PANE, "Next Pane", "F6", "Switch to the next window pane", nullptr, -1, R::Always},
        {ID_PREV_PANE, "Previous Pane", "Shift+F6", "Switch back to the previous window pane",
         nullptr, -1, R::Always},
        // Help
        {ID_HELP, "&Help", "F1", "Displays Help", "Displays Help", 15, R::Always},
        {ID_WEBSITE, "Quillock Website", nullptr, "Open the Quillock website", nullptr, -1,
         R::Always},
        {ID_APP_ABOUT, "&About Quillock...", nullptr,
         "Display program information, version number and copyright", "About", 16, R::Always},
    };
    // Built once on first call: the hand-written entries are copied, then the format commands
    // appended. The vector is never changed afterwards, so pointers into it, which FindCommand
    // keeps, stay valid.
    static const std::vector<CommandInfo> table = [] {
        std::vector<CommandInfo> all = ownCommands;
        AddFormatCommands(all);
        return all;
    }();
    return table;
}

const CommandInfo* FindCommand(int id) {
    // The id map is built on the first lookup from the finished table; emplace keeps the first
    // entry when two share an id.
    static const std::unordered_map<int, const CommandInfo*> byId = [] {
        std::unordered_map<int, const CommandInfo*> map;
        for (const auto& info : CommandTable())
            map.emplace(info.id, &info);
        return map;
    }();
    const auto it = byId.find(id);
    // An id not in the table gives nullptr, which IsEnabled reads as no rule to check.
    return it == byId.end() ? nullptr : it->second;
}

namespace {

// Command and Separator leave the text null and the children empty; a text is set only where an
// entry below needs its own.
MenuEntry Command(int id) {
    return {MenuEntry::Kind::Command, id, nullptr, {}};
}
MenuEntry Separator() {
    return {MenuEntry::Kind::Separator, 0, nullptr, {}};
}
MenuEntry Submenu(const char* text, std::vector<MenuEntry> children) {
    return {MenuEntry::Kind::Submenu, 0, text, std::move(children)};
}

// The three imports of this program's own files and lines, then one per format of another
// manager and the one that tells the format by the content.
MenuEntry ImportSubmenu() {
    // Built anew on each call, once for the Category menu and once for the category context menu,
    // so both show the same formats in the same order as the command table.
    std::vector<MenuEntry> entries{Command(ID_IMPORT_QUILLOCK), Command(ID_IMPORT_COMMA),
                                   Command(ID_IMPORT_TAB), Separator()};
    for (const InterchangeFormat* format : ImportMenuFormats())
        entries.push_back(Command(ImportCommandOf(*format)));
    entries.push_back(Command(ID_IMPORT_ANY_FORMAT));
    // The submenu's own text is fixed; its entries carry only ids.
    return Submenu("Import Passwords", std::move(entries));
}

// Holds only the format exports; with no format that can write, the submenu is empty.
MenuEntry ExportSubmenu() {
    std::vector<MenuEntry> entries;
    for (const InterchangeFormat* format : ExportMenuFormats())
        entries.push_back(Command(ExportCommandOf(*format)));
    return Submenu("Export", std::move(entries));
}

}  // namespace

const std::vector<MenuEntry>& MainMenuLayout() {
    // Built once on first call; nested vectors hold each submenu's children, and the Recent Files
    // entry is its own kind, carrying the first recent-file id and its own text.
    static const std::vector<MenuEntry> menu{
        Submenu("&File",
                {
                    Submenu("&New", {Command(ID_FILE_NEW), Command(ID_NEW_TEMPLATE),
                                     Command(ID_LOAD_FROM_TEMPLATE)}),
                    Command(ID_FILE_OPEN),
                    Separator(),
                    Command(ID_SAVE_FILE),
                    Command(ID_SAVE_AS),
                    Command(ID_DELETE_FILE),
                    Separator(),
                    Command(ID_MERGE_FROM_FILE),
                    Command(ID_EXPORT_EXCEL),
                    ExportSubmenu(),
                    Separator(),
                    Command(ID_EDIT_TEMPLATE),
                    Command(ID_SAVE_AS_TEMPLATE),
                    Separator(),
                    {MenuEntry::Kind::RecentFiles, ID_FILE_MRU_FIRST, "Recent Files", {}},
                    Separator(),
                    Command(ID_CLOSE_FILE),
                    Command(ID_APP_EXIT),
                }),
        Submenu("&Edit", {Command(ID_EDIT_UNDO), Command(ID_EDIT_REDO)}),
        Submenu("Category",
                {
                    Command(ID_ADD_CATEGORY),
                    Command(ID_COPY_CATEGORY),
                    ImportSubmenu(),
                    Separator(),
                    Command(ID_MODIFY_CATEGORY),
                    Command(ID_DELETE_CATEGORY),
                }),
        Submenu("Item",
                {
                    Command(ID_ADD_ITEM),
                    Command(ID_COPY_ITEM),
                    Separator(),
                    Command(ID_MODIFY_ITEM),
                    Command(ID_DELETE_ITEM),
                }),
        Submenu("File Settings", {Command(ID_EDIT_CUSTOM_FIELDS), Command(ID_COLOR_SETTINGS),
                                  Command(ID_CHANGE_PASSWORD), Command(ID_CHANGE_HINT), Separator(),
                                  Command(ID_SEAL_FILE)}),
        Submenu(
            "Tools",
            {
                Command(ID_EXPAND_ALL),
                Command(ID_COLLAPSE_ALL),
                Separator(),
                Command(ID_PASSWORD_GENERATOR),
                Command(ID_PASSWORD_HEALTH),
                Command(ID_SYNCHRONIZE),
                Separator(),
                Submenu("Preference", {Command(ID_FONT_PREFERENCE), Command(ID_APP_PREFERENCE)}),
            }),
        Submenu("&View",
                {
                    Command(ID_VIEW_TOOLBAR),
                    Command(ID_VIEW_STATUS_BAR),
                    Separator(),
                    Submenu("Themes", {Command(ID_THEME_OFFICE_XP), Command(ID_THEME_OFFICE_2003)}),
                }),
        Submenu("&Help",
                {Command(ID_HELP), Command(ID_WEBSITE), Separator(), Command(ID_APP_ABOUT)}),
    };
    return menu;
}

const std::vector<MenuEntry>& ContextMenuLayout(int submenu) {
    // The lambdas are called at each use, so the sort submenu and the relabelled entries are
    // separate copies in every menu that lists them.
    static const auto sorts = [] {
        return Submenu("Sort Child Items",
                       {Command(ID_SORT_ALPHABETICAL), Command(ID_SORT_REVERSE),
                        Command(ID_SORT_CATEGORIES_FIRST), Command(ID_SORT_PASSWORDS_FIRST)});
    };
    // The same command as the table's "Move down", shown here as "Move Down".
    static const auto moveDown = [] {
        MenuEntry entry = Command(ID_MOVE_DOWN);
        entry.text = "Move Down";
        return entry;
    };
    // In the list's menu the password copy command is shown as "Copy Value".
    static const auto copyValue = [] {
        MenuEntry entry = Command(ID_COPY_PASSWORD);
        entry.text = "Copy Value";
        return entry;
    };
    // Indexed by submenu: 0 root, 1 category, 2 item, 3 list, in the order of the comments inside.
    static const std::vector<std::vector<MenuEntry>> menus{
        // Root
        {Command(ID_ADD_CATEGORY), Separator(), Command(ID_MODIFY_CATEGORY),
         Command(ID_DELETE_CATEGORY), sorts()},
        // Category
        {Command(ID_ADD_CATEGORY), Command(ID_COPY_CATEGORY), Command(ID_ADD_ITEM), Separator(),
         ImportSubmenu(), Separator(), Command(ID_MODIFY_CATEGORY), Command(ID_DELETE_CATEGORY),
         sorts(), Command(ID_MOVE_UP), moveDown()},
        // Item
        {Command(ID_ADD_ITEM), Command(ID_COPY_ITEM), Separator(), Command(ID_MODIFY_ITEM),
         Command(ID_DELETE_ITEM), Command(ID_MOVE_UP), moveDown(), Separator(),
         Command(ID_COPY_USER_NAME), Command(ID_COPY_PASSWORD), Command(ID_COPY_ONE_TIME_CODE),
         Separator(), Command(ID_SET_UP_ONE_TIME_CODE)},
        // List: its copy copies the marked row's value, the password when no value row is marked
        {Command(ID_MODIFY), Command(ID_DELETE), Separator(), Command(ID_COPY_USER_NAME),
         copyValue(), Command(ID_COPY_ONE_TIME_CODE)},
    };
    static const std::vector<MenuEntry> none;
    // Any other index, such as -1 or 4, gets the shared empty list rather than an error.
    return submenu >= 0 && submenu < static_cast<int>(menus.size()) ? menus[submenu] : none;
}

const std::vector<int>& ToolbarLayout() {
    // Toolbar buttons in order, with 0 marking a separator; no command id is 0.
    static const std::vector<int> layout{
        ID_FILE_NEW,
        ID_FILE_OPEN,
        ID_SAVE_FILE,
        0,
        ID_ADD_CATEGORY,
        ID_ADD_ITEM,
        ID_MODIFY,
        ID_DELETE,
        0,
        ID_MOVE_UP,
        ID_MOVE_DOWN,
        ID_CREATE_COPY,
        0,
        ID_EXPAND_ALL,
        ID_COLLAPSE_ALL,
        0,
        ID_EDIT_CUSTOM_FIELDS,
        ID_COLOR_SETTINGS,
        ID_FONT_PREFERENCE,
        0,
        ID_HELP,
        ID_APP_ABOUT,
    };
    return layout;
}

}  // namespace quillock
