// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HealthCommand.h"

#include <QString>

#include <vector>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CPasswordHealthDlg.h"
#include "document/FileText.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "store/HealthCheck.h"
#include "store/RecordTree.h"
#include "store/TreeNode.h"

namespace quillock {

namespace {

// "/Category/Item", from below the root, as the companion's report names items.
QString PathOf(const TreeNode& node) {
    QString path;
    for (const TreeNode* n = &node; n->parent() != nullptr && !n->parent()->isTop();
         n = n->parent())
        path.prepend(QLatin1Char('/') + FromFileText(n->record().title));
    return path.isEmpty() ? QStringLiteral("/") : path;
}

}  // namespace

void HealthCommand::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_PASSWORD_HEALTH, [this] { ShowHealth(); });
}

void HealthCommand::ShowHealth() {
    if (!m_c.document.IsOpen())
        return;
    std::vector<HealthEntry> entries = HealthCheck::Collect(m_c.document.Tree(), FileCodePage());
    std::vector<QString> paths;
    paths.reserve(entries.size());
    for (const HealthEntry& entry : entries)
        paths.push_back(PathOf(*entry.node));
    CPasswordHealthDlg dialog(std::move(entries), std::move(paths), m_c.prompts,
                              m_c.settings(), m_c.panes.Window());
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenNode() == nullptr)
        return;
    // The dialog was modal, so the item is still there; the check is only a guard.
    if (m_c.document.Tree().Owns(dialog.ChosenNode()))
        m_c.panes.SelectNode(const_cast<TreeNode*>(dialog.ChosenNode()));
}

}  // namespace quillock
