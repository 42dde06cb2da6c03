// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/EditCommands.h"

#include <QAction>
#include <QString>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "document/PasswordDocument.h"

namespace quillock {

using namespace cmd;

// actionFor may be empty, in which case UpdateTexts leaves the menu texts alone.
EditCommands::EditCommands(PasswordDocument& document, std::function<QAction*(int)> actionFor)
    : m_doc(document), m_actionFor(std::move(actionFor)) {
    // Opening and closing a file clear the journal, which the session reports as a change of it.
    connect(&m_doc, &PasswordDocument::journalChanged, this, &EditCommands::UpdateTexts);
    // Called once here so the menu reads right before the first journal change.
    UpdateTexts();
}

void EditCommands::Register(CommandRouter& router) {
    // The handlers delegate to the document, which raises journalChanged and so renames both
    // actions.
    router.SetHandler(ID_EDIT_UNDO, [this] { m_doc.Undo(); });
    router.SetHandler(ID_EDIT_REDO, [this] { m_doc.Redo(); });
}

void EditCommands::UpdateTexts() {
    // Without an action lookup there is nothing to rename.
    if (!m_actionFor)
        return;
    const auto name = [](const QString& verb, const std::string& what) {
        // For example, "Delete Item" gives "&Undo Delete Item", and an empty name gives "&Undo".
        return what.empty() ? QStringLiteral("&%1").arg(verb)
                            : QStringLiteral("&%1 %2").arg(verb, QString::fromStdString(what));
    };
    // A window without this action is skipped.
    if (QAction* undo = m_actionFor(ID_EDIT_UNDO))
        undo->setText(name(QStringLiteral("Undo"), m_doc.Session().UndoName()));
    if (QAction* redo = m_actionFor(ID_EDIT_REDO))
        redo->setText(name(QStringLiteral("Redo"), m_doc.Session().RedoName()));
}

}  // namespace quillock
