// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/COutlookView.h"

#include <QVBoxLayout>

#include <initializer_list>

#include "widgets/ImageStrips.h"
#include "commands/CommandIds.h"
#include "widgets/CGuiFolder.h"
#include "widgets/CGuiOutLook.h"
#include "widgets/CGuiToolButton.h"
#include "widgets/GuiStyle.h"

namespace quillock {

namespace {

// Builds the shortcut bar: one folder container holding six pages of large buttons, each button
// carrying a command ID, a caption and an index into one shared picture strip. The constructor
// fills each page through AddShortcuts, then adds the pages to the folder in display order, which
// differs from the member order that pages() returns. Each page's commandTriggered is forwarded as
// the view's own signal, so the frame handles a button click as the same command ID. Styling and
// enabling walk all six pages; page() looks a page up by its display position through the folder
// instead.
struct Shortcut {
    const char* caption;
    int command;
    int image;
};

// Hands the page the shared pictures before adding items, because each item names its picture only
// by an index into that list.
void AddShortcuts(CGuiOutLook* page, const QList<QPixmap>& images,
                  std::initializer_list<Shortcut> shortcuts) {
    page->SetImageList(images);
    for (const Shortcut& shortcut : shortcuts) {
        page->AddItem(shortcut.command, QString::fromLatin1(shortcut.caption), shortcut.image,
                      QString());
    }
    page->SetStyle(STYLE_OFFICE_2003);
}

}  // namespace

COutlookView::COutlookView(QWidget* parent)
    : QWidget(parent),
      m_folder(new CGuiFolder(this)),
      m_wndQuillockPage(new CGuiOutLook),
      m_wndFileSettingsPage(new CGuiOutLook),
      m_wndImportPage(new CGuiOutLook),
      m_wndExportPage(new CGuiOutLook),
      m_wndToolsPage(new CGuiOutLook),
      m_wndAppearancePage(new CGuiOutLook) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_folder);

    // One strip serves every page; the image indices below cover 0 to 19, each used once, so
    // "Export To Excel" takes picture 7 even though it sits alone on its page.
    const QList<QPixmap> images = LoadBitmapImageList(QString::fromLatin1(pictures::kShortcut32),
                                                      pictures::kShortcutImageWidth);
    using namespace cmd;
    AddShortcuts(m_wndQuillockPage, images,
                 {{"New File", ID_FILE_NEW, 0},
                  {"New Template", ID_NEW_TEMPLATE, 1},
                  {"Load From Template", ID_LOAD_FROM_TEMPLATE, 2},
                  {"Open File", ID_FILE_OPEN, 3},
                  {"Save File", ID_SAVE_FILE, 4},
                  {"Save As Template", ID_SAVE_AS_TEMPLATE, 5},
                  {"Edit Template", ID_EDIT_TEMPLATE, 6}});
    AddShortcuts(m_wndFileSettingsPage, images,
                 {{"Edit Custom Fields", ID_EDIT_CUSTOM_FIELDS, 11},
                  {"Color Settings", ID_COLOR_SETTINGS, 12},
                  {"Change Password", ID_CHANGE_PASSWORD, 13},
                  {"Change Hint Q && A", ID_CHANGE_HINT, 14}});
    AddShortcuts(m_wndExportPage, images, {{"Export To Excel", ID_EXPORT_EXCEL, 7}});
    AddShortcuts(m_wndImportPage, images,
                 {{"Quillock Files", ID_IMPORT_QUILLOCK, 8},
                  {"Comma Seperated Files", ID_IMPORT_COMMA, 9},
                  {"Tab Delimited Files", ID_IMPORT_TAB, 10}});
    AddShortcuts(m_wndToolsPage, images,
                 {{"Password Generator", ID_PASSWORD_GENERATOR, 15},
                  {"Font", ID_FONT_PREFERENCE, 16},
                  {"Application Preferences", ID_APP_PREFERENCE, 17}});
    AddShortcuts(
        m_wndAppearancePage, images,
        {{"Office XP", ID_THEME_OFFICE_XP, 18}, {"Office 2003", ID_THEME_OFFICE_2003, 19}});

    // Display order differs from member order: page(1) is the Export page, while pages()[1] is the
    // File Settings page.
    m_folder->AddFolder(m_wndQuillockPage, QStringLiteral("Quillock"));
    m_folder->AddFolder(m_wndExportPage, QStringLiteral("Export"));
    m_folder->AddFolder(m_wndImportPage, QStringLiteral("Import"));
    m_folder->AddFolder(m_wndFileSettingsPage, QStringLiteral("File Settings"));
    m_folder->AddFolder(m_wndToolsPage, QStringLiteral("Tools"));
    m_folder->AddFolder(m_wndAppearancePage, QStringLiteral("Appearance"));

    // Forwarding signal to signal keeps the command ID unchanged.
    for (CGuiOutLook* page : pages()) {
        connect(page, &CGuiOutLook::commandTriggered, this, &COutlookView::commandTriggered);
    }

    // Restyles the folder container too, which AddShortcuts leaves alone; then shows the
    // "Quillock" folder first.
    ApplyShortcutStyle(STYLE_OFFICE_2003);
    m_folder->SelectFolder(0);
}

void COutlookView::ApplyShortcutStyle(int style) {
    for (CGuiOutLook* page : pages()) {
        page->SetStyle(style);
    }
    m_folder->SetStyle(style);
}

// Calls `isEnabled` once for each button on each call, using the command ID stored with the item.
void COutlookView::UpdateEnabling(const std::function<bool(int id)>& isEnabled) {
    for (CGuiOutLook* page : pages()) {
        for (const CGuiOutLook::Item& item : page->items())
            item.button->setEnabled(isEnabled(item.command));
    }
}

std::array<CGuiOutLook*, 6> COutlookView::pages() const {
    return {m_wndQuillockPage, m_wndFileSettingsPage, m_wndImportPage,
            m_wndExportPage,   m_wndToolsPage,        m_wndAppearancePage};
}

// qobject_cast gives null when the folder's widget there is null or not a CGuiOutLook.
CGuiOutLook* COutlookView::page(int displayIndex) const {
    return qobject_cast<CGuiOutLook*>(m_folder->FolderPage(displayIndex));
}

}  // namespace quillock
