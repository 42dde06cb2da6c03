// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/qnamespace.h>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <string>

#include "store/PasswordNode.h"

namespace quillock {

class TreeNode;

// What the value cell of a field list row holds.
enum class RowField {
    None,  // the blank rows above the Title
    Title,
    UserName,
    Password,
    HintQuestion,
    HintAnswer,
    Type,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Icon,  // no text: the record's picture is drawn in it
};

// Where a key of the field list moves the selection mark, and whether it then acts as a click
// at that row's value cell.
struct RowStep {
    int row;
    bool click;
    bool operator==(const RowStep&) const = default;
};

// The keys the field list keeps for itself, before shortcuts and focus changes see them, and
// whether or not its editor is open.
enum class ListKey {
    None,  // any other key
    Tab,
    Backtab,
    Enter,
    F2,
    Escape,
};

// The row layout of the field list and the rules that work on it, kept apart from the widget so
// they can be checked on records alone. Three blank rows stand above the Title (row 1 carries
// the show/hide switch of an item); an item shows 14 rows, the root and categories 9.
class FieldRows {
  public:
    static constexpr int kTitleRow = 3;
    static constexpr int kItemRowCount = 14;
    static constexpr int kCategoryRowCount = 9;
    // Row 1 is where the show/hide switch lives.
    static constexpr int kToggleRow = 1;
    // Typing in the editor stops at this many characters, or at the length the value already
    // had when that is more; a longer value is never cut.
    static constexpr int kEditLimit = 254;
    // Pixel zones that react to clicks: the switch in the rightmost part of row 1, the icon
    // picker in the left part of the Icon row, the globe in the last pixels of the name column.
    static constexpr int kToggleZone = 50;
    static constexpr int kIconZone = 50;
    static constexpr int kLinkZone = 17;

    // Rows shown for a record of `kind`; any kind other than an item is laid out as a category.
    static int RowCount(NodeKind kind) noexcept;
    static RowField FieldAt(NodeKind kind, int row) noexcept;
    // The rows of an item whose values are hidden behind a mask unless values are shown.
    static bool IsSecret(NodeKind kind, int row) noexcept;

    // The name cell of a row; `customLabels` name the four custom rows.
    static QString NameAt(NodeKind kind, int row, const std::array<QString, 4>& customLabels);
    // The names of the four custom rows of `node`: for an item, the custom field names its
    // parent category holds; otherwise (and for an item with no parent record) the defaults
    // "Custom Field 1" to "Custom Field 4".
    static std::array<QString, 4> CustomLabels(const TreeNode& node);

    // The text of a record that a row shows and edits; null for blank and Icon rows.
    static const std::string* FieldText(const PasswordNode& record, RowField field) noexcept;
    static std::string* FieldText(PasswordNode& record, RowField field) noexcept;

    // The value cell as the list shows it: the field in Unicode, or its mask when the row is a
    // secret one and values are hidden.
    static QString DisplayText(const PasswordNode& record, int row, bool showValues);
    // A mask of fixed length, so it does not tell the value's length; an empty value stays
    // empty, so a field never filled in does not look set.
    static constexpr int kMaskLength = 8;
    static QString MaskText(const QString& text);

    // The bytes an editor opened on `row` starts with: the whole value of the field, in the
    // clear also for a secret row (a mask must never be edited as if it were the value).
    static std::string EditorText(const PasswordNode& record, int row);

    // True when a value cell carries the globe: exactly when a click on it opens an address.
    static bool IsLinkText(const QString& text);
    // The address a click on the globe opens: an http or https address as it stands, or one
    // that starts with "www." behind "http://". Anything else (a file, a program, another
    // scheme, text around an address) gives nothing, so a field can never start a program.
    static std::optional<QUrl> WebAddress(const QString& text);

    // The row BeginEditRow(r) works on: 0 and 1 count from the Title, larger values are rows.
    static int EditRowFor(int r) noexcept;

    // Which of the list's keys `key` with `modifiers` is. Shift+Tab comes as Backtab from most
    // keyboards and as Tab with Shift from some; both are Backtab.
    static ListKey KeyFor(int key, Qt::KeyboardModifiers modifiers) noexcept;
    // Where `key` moves the selection mark; Escape and None move nothing (row -1).
    static RowStep StepFor(ListKey key, int mark, int count) noexcept;

    // The row an arrow, Home, End, Page Up or Page Down key moves the selection mark to, from
    // `mark` (-1 for none) in a list of `count` rows showing `page` rows at a time; nothing for
    // other keys and for an empty list.
    static std::optional<int> MoveRow(int key, int mark, int count, int page) noexcept;

    // The keys of the list, from selection mark `mark` (-1 for none) in a list of `count` rows.
    static RowStep TabStep(int mark, int count) noexcept;
    static RowStep BacktabStep(int mark, int count) noexcept;
    static RowStep EnterStep(int mark, int count) noexcept;
    static RowStep F2Step(int mark, int count) noexcept;
};

}  // namespace quillock
