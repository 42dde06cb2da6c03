#include "frame/PreferenceCommands.h"

#include <QDir>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CColorSettingsDlg.h"
#include "dialogs/CPreferencesDlg.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"

namespace quillock {

using namespace cmd;

namespace {

// The record that was chosen for a pane, or else the font the pane shows now.
LOGFONTA RecordOrPaneFont(const LOGFONTA& record, const QWidget* pane) {
    return record.IsEmpty() ? LogFontFromFont(pane->font()) : record;
}

}  // namespace

void PreferenceCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_FONT_PREFERENCE, [this] { OnFontPreference(); });
    router.SetHandler(ID_COLOR_SETTINGS, [this] { OnColorSettings(); });
    router.SetHandler(ID_EDIT_CUSTOM_FIELDS, [this] { OnEditCustomFields(); });
}

void PreferenceCommands::OnFontPreference() {
    const LOGFONTA tree = RecordOrPaneFont(m_frame.TreeFont(), m_frame.GetTreeView());
    const LOGFONTA list = RecordOrPaneFont(m_frame.ListFont(), m_frame.GetListView());
    const LOGFONTA notes = RecordOrPaneFont(m_frame.NotesFont(), m_frame.GetNotesView());

    CPreferencesDlg dialog(m_frame.Prompts(), &m_frame);
    dialog.SetFonts(tree, list, notes);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const LOGFONTA& newTree = dialog.Font(CPreferencesDlg::kTree);
    const LOGFONTA& newList = dialog.Font(CPreferencesDlg::kList);
    const LOGFONTA& newNotes = dialog.Font(CPreferencesDlg::kNotes);

    // All three are written, each one even when one before it failed.
    bool written = true;
    AppSettings* settings = m_frame.Settings();
    if (settings != nullptr) {
        written = settings->WriteFontSetting(setting::kListViewFont, newList) && written;
        written = settings->WriteFontSetting(setting::kTreeViewFont, newTree) && written;
        written = settings->WriteFontSetting(setting::kNotesViewFont, newNotes) && written;
    }
    m_frame.SetViewFonts(newTree, newList, newNotes);
    if (!written) {
        m_frame.Prompts().Inform(
            &m_frame, QStringLiteral("The fonts could not be saved in %1. They are used until "
                                     "Quillock ends.")
                          .arg(QDir::toNativeSeparators(settings->FontFilePath())));
    }
}

void PreferenceCommands::OnColorSettings() {
    if (!m_doc.IsOpen() || !m_doc.HasPath())
        return;
    CColorSettingsDlg dialog(m_frame.Prompts(), &m_frame);
    const FileSettings& current = m_doc.Settings();
    dialog.SetColours(current.rootColour, current.categoryColour, current.itemColour);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The document tells the tree, which repaints its labels at once; the colours reach the
    // file at the next save.
    m_doc.EditSettings([&dialog](FileSettings& settings) {
        settings.rootColour = dialog.Colour(CColorSettingsDlg::kRoot);
        settings.categoryColour = dialog.Colour(CColorSettingsDlg::kCategory);
        settings.itemColour = dialog.Colour(CColorSettingsDlg::kItem);
    });
}

void PreferenceCommands::OnEditCustomFields() {
    if (!m_doc.IsOpen())
        return;
    CPasswordTreeView* tree = m_frame.GetTreeView();
    TreeNode* node = tree->SelectedNode();
    if (node == nullptr)
        return;
    // An item's custom field names belong to its category.
    if (node->kind() == NodeKind::Item) {
        TreeNode* parent = node->parent();
        if (parent == nullptr || parent->isTop())
            return;
        tree->SelectNode(parent);
    }
    // Row 1 is the list's first custom field name row of a category.
    m_frame.GetListView()->BeginEditRow(1);
}

}  // namespace quillock
