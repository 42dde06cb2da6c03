// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/OneTimeCodeCommands.h"


#include <ctime>
#include <stdexcept>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/COneTimeCodeDlg.h"
#include "dialogs/Prompts.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "store/RecordTree.h"
#include "store/Secrets.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"
#include "store/TreeNode.h"
#include "widgets/ClipboardService.h"

namespace quillock {

void OneTimeCodeCommands::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_SET_UP_ONE_TIME_CODE, [this] { SetUp(); });
    router.SetHandler(cmd::ID_COPY_ONE_TIME_CODE, [this] { Copy(); });
}

TreeNode* OneTimeCodeCommands::SelectedItem() const {
    TreeNode* node = m_c.panes.SelectedNode();
    // Null unless a file is open and the selection is an item. Categories and roots cannot hold a
    // one-time code.
    return m_c.document.IsOpen() && node != nullptr && node->kind() == NodeKind::Item ? node : nullptr;
}

void OneTimeCodeCommands::SetUp() {
    TreeNode* item = SelectedItem();
    if (item == nullptr)
        return;
    COneTimeCodeDlg dialog(m_c.prompts, FromFileText(item->record().title), m_c.panes.Window());
    // An item that already has an address opens the dialog with it filled in, so it can be edited.
    if (const auto current = TotpField::Find(*item))
        dialog.SetText(FromFileText(current->str()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A timeout may have closed the file while the dialog was open.
    if (SelectedItem() != item)
        return;
    // The status line shows for 5000 ms, that is, five seconds.
    WriteAddress(*item, dialog.Address());
    m_c.panes.ShowStatus(QStringLiteral("One-time code set up"), 5000);
}

void OneTimeCodeCommands::WriteAddress(TreeNode& item, const std::string& address) {
    TreeNode* parent = item.parent();
    // The placement is decided from the item before anything changes. Apply then edits local
    // copies of both records, and nothing reaches the document until the Apply calls below.
    const TotpField::Placement placement = TotpField::PlaceFor(item);
    PasswordNode category = parent->record();
    PasswordNode record = item.record();
    TotpField::Apply(placement, category, record, address);
    // One step for Undo, whether the category's field names change too or not.
    FileSession::Transaction step(m_c.document.Session(), "Set Up One-Time Code");
    // The category is written only when the address needs a new field name there. Otherwise its
    // copy is left unused and is wiped instead.
    if (placement.kind == TotpField::Placement::Kind::NewField)
        m_c.document.Apply(Edit::SetRecord(parent, std::move(category)));
    else
        WipeRecord(category);
    // The item is applied after its category, so the field name it relies on is already in place.
    m_c.document.Apply(Edit::SetRecord(&item, std::move(record)));
    step.Commit();
}

void OneTimeCodeCommands::Copy() {
    TreeNode* item = SelectedItem();
    if (item == nullptr)
        return;
    const auto address = TotpField::Find(*item);
    if (!address) {
        m_c.prompts.Inform(m_c.panes.Window(),
                                 QStringLiteral("This item has no one-time code. Use \"Set Up "
                                                "One-Time Code...\" to add one."));
        return;
    }
    std::string code;
    try {
        // A malformed address, or one whose settings cannot give a code, throws here. The error is
        // reported and the clipboard is left unchanged.
        const TotpSettings settings =
            TotpSettings::FromUri(FromFileText(address->str()).toStdString());
        // The code is for the current time in whole seconds from std::time.
        code = settings.CodeAt(std::time(nullptr));
    } catch (const std::exception& e) {
        m_c.prompts.Stop(m_c.panes.Window(), QStringLiteral("The one-time code of this item cannot "
                                                        "be computed:\n%1")
                                             .arg(QString::fromUtf8(e.what())));
        return;
    }
    m_c.clipboard.Copy(QString::fromStdString(code));
    // The local copy is wiped once the clipboard service holds the code.
    WipeString(code);
    m_c.panes.ShowStatus(QStringLiteral("One-time code copied to the clipboard"), 5000);
}

}  // namespace quillock
