// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FieldRows.h"

#include <algorithm>

#include "document/FileText.h"
#include "store/TreeNode.h"

namespace quillock {

namespace {

// Item rows from the Title down; the root and categories skip the five item fields.
constexpr std::array<RowField, 11> kItemFields{
    RowField::Title,      RowField::UserName, RowField::Password, RowField::HintQuestion,
    RowField::HintAnswer, RowField::Type,     RowField::Custom1,  RowField::Custom2,
    RowField::Custom3,    RowField::Custom4,  RowField::Icon};
// Three blank rows plus these six give kCategoryRowCount (9), and three plus the eleven item
// fields give kItemRowCount (14); FieldAt relies on these counts agreeing.
constexpr std::array<RowField, 6> kCategoryFields{RowField::Title,   RowField::Custom1,
                                                  RowField::Custom2, RowField::Custom3,
                                                  RowField::Custom4, RowField::Icon};

bool IsItem(NodeKind kind) noexcept {
    return kind == NodeKind::Item;
}

// Relies on Custom1 to Custom4 being consecutive in RowField: Custom3 gives 2, the third element
// of customFields.
int CustomIndex(RowField field) noexcept {
    return static_cast<int>(field) - static_cast<int>(RowField::Custom1);
}

}  // namespace

int FieldRows::RowCount(NodeKind kind) noexcept {
    return IsItem(kind) ? kItemRowCount : kCategoryRowCount;
}

// Row 3 is the Title for every kind; for an item row 13 is Icon and row 14 is None, for a category
// row 8 is Icon and row 9 is None. Negative rows and the blank rows 0 to 2 give None.
RowField FieldRows::FieldAt(NodeKind kind, int row) noexcept {
    const int offset = row - kTitleRow;
    if (offset < 0)
        return RowField::None;
    if (IsItem(kind))
        return offset < static_cast<int>(kItemFields.size()) ? kItemFields[offset] : RowField::None;
    return offset < static_cast<int>(kCategoryFields.size()) ? kCategoryFields[offset]
                                                             : RowField::None;
}

// The four secret fields occur only in kItemFields, so a category or the root has no secret row
// whatever its row number.
bool FieldRows::IsSecret(NodeKind kind, int row) noexcept {
    switch (FieldAt(kind, row)) {
        case RowField::UserName:
        case RowField::Password:
        case RowField::HintQuestion:
        case RowField::HintAnswer:
            return true;
        default:
            return false;
    }
}

// Blank rows and rows past the end get an empty name cell through the None case.
QString FieldRows::NameAt(NodeKind kind, int row, const std::array<QString, 4>& customLabels) {
    const RowField field = FieldAt(kind, row);
    switch (field) {
        case RowField::None:
            return {};
        case RowField::Title:
            return QStringLiteral("Title");
        case RowField::UserName:
            return QStringLiteral("User Name");
        case RowField::Password:
            return QStringLiteral("Password");
        case RowField::HintQuestion:
            return QStringLiteral("Hint Question");
        case RowField::HintAnswer:
            return QStringLiteral("Hint Answer");
        case RowField::Type:
            return QStringLiteral("Type");
        case RowField::Custom1:
        case RowField::Custom2:
        case RowField::Custom3:
        case RowField::Custom4:
            return customLabels[static_cast<std::size_t>(CustomIndex(field))];
        case RowField::Icon:
            return QStringLiteral("Icon");
    }
    // Reached only by a RowField value outside the enumerators.
    return {};
}

std::array<QString, 4> FieldRows::CustomLabels(const TreeNode& node) {
    std::array<QString, 4> labels;
    const TreeNode* parent = node.parent();
    // The category above an item names its custom fields; a record at the top level has no
    // category to ask.
    if (IsItem(node.kind()) && parent != nullptr && !parent->isTop()) {
        // The parent's stored custom field bytes become the labels, so an empty name in the
        // category gives an empty name cell.
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i] = FromFileText(parent->record().customFields[i]);
        return labels;
    }
    // i + 1 numbers the defaults 1 to 4.
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i] = QStringLiteral("Custom Field %1").arg(i + 1);
    return labels;
}

// The pointer points into `record` and is valid only while that record lives and is not moved.
const std::string* FieldRows::FieldText(const PasswordNode& record, RowField field) noexcept {
    switch (field) {
        case RowField::Title:
            return &record.title;
        case RowField::UserName:
            return &record.userName;
        case RowField::Password:
            return &record.password;
        case RowField::HintQuestion:
            return &record.hintQuestion;
        case RowField::HintAnswer:
            return &record.hintAnswer;
        case RowField::Type:
            return &record.type;
        case RowField::Custom1:
        case RowField::Custom2:
        case RowField::Custom3:
        case RowField::Custom4:
            return &record.customFields[static_cast<std::size_t>(CustomIndex(field))];
        case RowField::None:
        case RowField::Icon:
            return nullptr;
    }
    return nullptr;
}

// Shares the const overload's mapping; the pointer it returns points into the non-const `record`
// passed in, so writing through it changes that record.
std::string* FieldRows::FieldText(PasswordNode& record, RowField field) noexcept {
    return const_cast<std::string*>(FieldText(static_cast<const PasswordNode&>(record), field));
}

// Blank and Icon rows give an empty cell; a secret row gives its mask only while values are
// hidden.
QString FieldRows::DisplayText(const PasswordNode& record, int row, bool showValues) {
    const std::string* bytes = FieldText(record, FieldAt(record.kind, row));
    if (bytes == nullptr)
        return {};
    const QString text = FromFileText(*bytes);
    return !showValues && IsSecret(record.kind, row) ? MaskText(text) : text;
}

// A seven-character value and a forty-character one both become eight asterisks.
QString FieldRows::MaskText(const QString& text) {
    return text.isEmpty() ? QString() : QString(kMaskLength, QLatin1Char('*'));
}

std::string FieldRows::EditorText(const PasswordNode& record, int row) {
    const std::string* bytes = FieldText(record, FieldAt(record.kind, row));
    // Every value opens whole: an editor that opened on a cut value would store the cut when
    // it is left, and the rest of the value would be lost.
    return bytes == nullptr ? std::string() : *bytes;
}

bool FieldRows::IsLinkText(const QString& text) {
    return WebAddress(text).has_value();
}

// Whitespace is trimmed from the ends first; any space left inside rejects the value, so text with
// words around an address yields nothing. The prefix test ignores case.
std::optional<QUrl> FieldRows::WebAddress(const QString& text) {
    const QString value = text.trimmed();
    for (const QChar c : value) {
        if (c.isSpace())
            return std::nullopt;
    }
    QUrl url;
    if (value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        url = QUrl(value, QUrl::TolerantMode);
    else if (value.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        url = QUrl(QStringLiteral("http://") + value, QUrl::TolerantMode);
    else
        return std::nullopt;
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// 0 gives row 3 (Title) and 1 gives row 4; any other value, 2 included, is taken as a row number
// unchanged.
int FieldRows::EditRowFor(int r) noexcept {
    return r == 0 || r == 1 ? r + kTitleRow : r;
}

// The keypad flag is dropped so keypad Enter counts as Return; Tab with Shift is Backtab, Tab with
// Ctrl or Alt is None.
ListKey FieldRows::KeyFor(int key, Qt::KeyboardModifiers modifiers) noexcept {
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Tab:
            return mods == Qt::NoModifier      ? ListKey::Tab
                   : mods == Qt::ShiftModifier ? ListKey::Backtab
                                               : ListKey::None;
        case Qt::Key_Backtab:
            return mods == Qt::ShiftModifier || mods == Qt::NoModifier ? ListKey::Backtab
                                                                       : ListKey::None;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return mods == Qt::NoModifier ? ListKey::Enter : ListKey::None;
        case Qt::Key_F2:
            return mods == Qt::NoModifier ? ListKey::F2 : ListKey::None;
        case Qt::Key_Escape:
            return mods == Qt::NoModifier ? ListKey::Escape : ListKey::None;
        default:
            return ListKey::None;
    }
}

// From no mark (-1), Up and Down both give row 0 and Page Down gives `page`; Down stops at the
// last row, so with 14 rows a mark on 13 stays on 13. Page Up from row 2 with a page of 5 gives 0.
std::optional<int> FieldRows::MoveRow(int key, int mark, int count, int page) noexcept {
    if (count <= 0)
        return std::nullopt;
    switch (key) {
        case Qt::Key_Up:
            return mark < 0 ? 0 : std::max(0, mark - 1);
        case Qt::Key_Down:
            return std::min(count - 1, mark + 1);
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return count - 1;
        case Qt::Key_PageUp:
            return std::max(0, mark - page);
        case Qt::Key_PageDown:
            return std::min(count - 1, std::max(0, mark) + page);
        default:
            return std::nullopt;
    }
}

// Escape and None give row -1, which moves nothing.
RowStep FieldRows::StepFor(ListKey key, int mark, int count) noexcept {
    switch (key) {
        case ListKey::Tab:
            return TabStep(mark, count);
        case ListKey::Backtab:
            return BacktabStep(mark, count);
        case ListKey::Enter:
            return EnterStep(mark, count);
        case ListKey::F2:
            return F2Step(mark, count);
        case ListKey::None:
        case ListKey::Escape:
            break;
    }
    return {-1, false};
}

// Tab wraps: with 14 rows, a mark on 12 gives row 13 without a click, a mark on 13 or no mark
// gives row 0 with a click. Every row but the last is clicked.
RowStep FieldRows::TabStep(int mark, int count) noexcept {
    if (count <= 0)
        return {-1, false};
    const int s = mark < 0 || mark >= count - 1 ? -1 : mark;
    const int row = s + 1;
    return {row, row != count - 1};
}

// Back-tab wraps the other way: a mark on 0 or none (-1) gives the last row, unclicked; a mark on
// 5 gives row 4, clicked.
RowStep FieldRows::BacktabStep(int mark, int count) noexcept {
    if (count <= 0)
        return {-1, false};
    const int s = mark < 1 || mark > count ? count : mark;
    const int row = s - 1;
    return {row, row != count - 1};
}

// With no mark, Enter goes to row 1, the switch row; it clicks only on the last row, so with 14
// rows only a mark on 13 clicks.
RowStep FieldRows::EnterStep(int mark, int count) noexcept {
    if (count <= 0)
        return {-1, false};
    const int row = mark < 0 || mark >= count ? 1 : mark;
    return {row, row == count - 1};
}

// Unlike Enter, F2 always clicks, at the mark or at row 1 with no mark.
RowStep FieldRows::F2Step(int mark, int count) noexcept {
    if (count <= 0)
        return {-1, false};
    const int row = mark < 0 || mark >= count ? 1 : mark;
    return {row, true};
}

}  // namespace quillock
