// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PreferenceCommands.h"

#include <QDir>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CColorSettingsDlg.h"
#include "dialogs/CPreferencesDlg.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"

namespace quillock {

using namespace cmd;

void PreferenceCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_FONT_PREFERENCE, [this] { OnFontPreference(); });
    router.SetHandler(ID_COLOR_SETTINGS, [this] { OnColorSettings(); });
    router.SetHandler(ID_EDIT_CUSTOM_FIELDS, [this] { OnEditCustomFields(); });
}

void PreferenceCommands::OnFontPreference() {
    // The dialog starts from the fonts the panes actually show, including ones the user never
    // chose.
    const LOGFONTA tree = m_c.panes.ShownFont(Panes::Pane::Tree);
    const LOGFONTA list = m_c.panes.ShownFont(Panes::Pane::List);
    const LOGFONTA notes = m_c.panes.ShownFont(Panes::Pane::Notes);

    CPreferencesDlg dialog(m_c.prompts, m_c.panes.Window());
    dialog.SetFonts(tree, list, notes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LOGFONTA& newTree = dialog.Font(CPreferencesDlg::kTree);
    const LOGFONTA& newList = dialog.Font(CPreferencesDlg::kList);
    const LOGFONTA& newNotes = dialog.Font(CPreferencesDlg::kNotes);

    // All three are written, each one even when one before it failed.
    bool written = true;
    AppSettings* settings = m_c.settings();
    if (settings != nullptr) {
        // Each write is called before `written` is read, so it always runs. For example, if the
        // list font fails, `written` becomes false, yet the tree and notes fonts are still
        // written.
        written = settings->WriteFontSetting(setting::kListViewFont, newList) && written;
        written = settings->WriteFontSetting(setting::kTreeViewFont, newTree) && written;
        written = settings->WriteFontSetting(setting::kNotesViewFont, newNotes) && written;
    }
    // The new fonts take effect whether or not they were saved. Without settings nothing is saved
    // and no message is shown.
    m_c.panes.SetFonts(newTree, newList, newNotes);
    if (!written) {
        m_c.prompts.Inform(
            m_c.panes.Window(), QStringLiteral("The fonts could not be saved in %1. They are used until "
                                     "Quillock ends.")
                          .arg(QDir::toNativeSeparators(settings->FontFilePath())));
    }
}

void PreferenceCommands::OnColorSettings() {
    // Colours are kept in the file's own settings, so a file that was never saved has nowhere to
    // put them.
    if (!m_c.document.IsOpen() || !m_c.document.HasPath())
        return;
    CColorSettingsDlg dialog(m_c.prompts, m_c.panes.Window());
    const FileSettings& current = m_c.document.Settings();
    dialog.SetColours(current.rootColour, current.categoryColour, current.itemColour);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The document tells the tree, which repaints its labels at once; the colours reach the
    // file at the next save.
    m_c.document.EditSettings([&dialog](FileSettings& settings) {
        settings.rootColour = dialog.Colour(CColorSettingsDlg::kRoot);
        settings.categoryColour = dialog.Colour(CColorSettingsDlg::kCategory);
        settings.itemColour = dialog.Colour(CColorSettingsDlg::kItem);
    });
}

void PreferenceCommands::OnEditCustomFields() {
    if (!m_c.document.IsOpen())
        return;
    TreeNode* node = m_c.panes.SelectedNode();
    if (node == nullptr)
        return;
    // An item's custom field names belong to its category.
    if (node->kind() == NodeKind::Item) {
        TreeNode* parent = node->parent();
        // An item whose parent is null or is the top has no category to hold field names, so
        // nothing happens.
        if (parent == nullptr || parent->isTop())
            return;
        // Selecting the category makes the field list show it, so row 1 below is the category's
        // row.
        m_c.panes.SelectNode(parent);
    }
    // Row 1 is the list's first custom field name row of a category.
    m_c.panes.EditRow(1);
}

}  // namespace quillock
