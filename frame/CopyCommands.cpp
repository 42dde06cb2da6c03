#include "frame/CopyCommands.h"

#include <QApplication>
#include <QStatusBar>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "document/FileText.h"
#include "frame/CMainFrame.h"
#include "store/TreeNode.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"
#include "widgets/ClipboardService.h"

namespace quillock {

using namespace cmd;

namespace {

// The rows of an item's user name and password in the field list.
constexpr int kUserNameRow = FieldRows::kTitleRow + 1;
constexpr int kPasswordRow = FieldRows::kTitleRow + 2;

}  // namespace

void CopyCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_COPY_USER_NAME, [this] { CopyUserName(); });
    router.SetHandler(ID_COPY_PASSWORD, [this] { CopyPassword(); });
}

const TreeNode* CopyCommands::SelectedItem() const {
    const TreeNode* node = m_frame.GetTreeView()->SelectedNode();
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
    const CPasswordListView* list = m_frame.GetListView();
    const bool listActive = list->hasFocus() || list->isAncestorOf(QApplication::focusWidget());
    const int mark = list->SelectionMark();
    const bool markHoldsValue =
        FieldRows::FieldText(item->record(), FieldRows::FieldAt(item->kind(), mark)) != nullptr;
    CopyField(*item,
              listActive && list->ShownNode() == item && markHoldsValue ? mark : kPasswordRow);
}

void CopyCommands::CopyField(const TreeNode& item, int row) {
    const PasswordNode& record = item.record();
    const std::string* bytes = FieldRows::FieldText(record, FieldRows::FieldAt(record.kind, row));
    if (bytes == nullptr || bytes->empty())
        return;
    m_frame.Clipboard().Copy(FromFileText(*bytes));
    m_frame.statusBar()->showMessage(
        QStringLiteral("%1 copied to the clipboard")
            .arg(FieldRows::NameAt(record.kind, row, FieldRows::CustomLabels(item))),
        5000);
}

}  // namespace quillock
