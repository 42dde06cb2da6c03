// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CopyCommands.h"


#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "document/FileText.h"
#include "frame/Panes.h"
#include "store/TreeNode.h"
#include "views/FieldRows.h"
#include "widgets/ClipboardService.h"

namespace quillock {

using namespace cmd;

namespace {

// The rows of an item's user name and password in the field list.
constexpr int kUserNameRow = FieldRows::kTitleRow + 1;
// The user name and password rows are offsets from FieldRows' title row. CopyPassword falls back
// to kPasswordRow when no marked row holds a value.
constexpr int kPasswordRow = FieldRows::kTitleRow + 2;

}  // namespace

void CopyCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_COPY_USER_NAME, [this] { CopyUserName(); });
    router.SetHandler(ID_COPY_PASSWORD, [this] { CopyPassword(); });
}

// Null for no selection and for any selected node that is not an Item, so both copy commands then
// do nothing.
const TreeNode* CopyCommands::SelectedItem() const {
    const TreeNode* node = m_c.panes.SelectedNode();
    return node != nullptr && node->kind() == NodeKind::Item ? node : nullptr;
}

void CopyCommands::CopyUserName() {
    if (const TreeNode* item = SelectedItem())
        CopyField(*item, kUserNameRow);
}

void CopyCommands::CopyPassword() {
    const TreeNode* item = SelectedItem();
    if (item == nullptr)
        return;
    // In the field list the key copies the row the user marked, if it holds a value.
    const int mark = m_c.panes.MarkedRow(*item);
    // A negative mark means no row is marked. A marked row whose field has no text (FieldText
    // gives null) loses out to the password row.
    const bool markHoldsValue =
        mark >= 0 &&
        FieldRows::FieldText(item->record(), FieldRows::FieldAt(item->kind(), mark)) != nullptr;
    // For example, a mark on the user name row copies the user name. With a mark of -1, the
    // password row is copied.
    CopyField(*item, markHoldsValue ? mark : kPasswordRow);
}

void CopyCommands::CopyField(const TreeNode& item, int row) {
    const PasswordNode& record = item.record();
    const std::string* bytes = FieldRows::FieldText(record, FieldRows::FieldAt(record.kind, row));
    // An absent or empty field copies nothing, and the clipboard and status bar stay as they were.
    if (bytes == nullptr || bytes->empty())
        return;
    // The stored bytes are file text and go through FromFileText first. The status message names
    // the field, using the item's custom labels, but never shows its value.
    m_c.clipboard.Copy(FromFileText(*bytes));
    m_c.panes.ShowStatus(
        QStringLiteral("%1 copied to the clipboard")
            .arg(FieldRows::NameAt(record.kind, row, FieldRows::CustomLabels(item))),
        5000);
}

}  // namespace quillock
