// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <array>
#include <functional>

namespace quillock {

class CGuiFolder;
class CGuiOutLook;

// The command shortcut bar, the left-most pane: six folders of large buttons, each sending the
// same command as its menu entry. It adds no behaviour of its own.
class COutlookView : public QWidget {
    Q_OBJECT
  public:
    explicit COutlookView(QWidget* parent = nullptr);

    // Gives `style` to each page, then to the folder container.
    void ApplyShortcutStyle(int style);
    // Enables each button as its command is enabled in the menus.
    void UpdateEnabling(const std::function<bool(int id)>& isEnabled);

    CGuiFolder* folder() const { return m_folder; }
    // The page of the folder at `displayIndex` (0 "Quillock" ... 5 "Appearance"), or null.
    CGuiOutLook* page(int displayIndex) const;

  signals:
    void commandTriggered(int id);

  private:
    // The pages in the order they are declared, which is not the order they are shown in.
    std::array<CGuiOutLook*, 6> pages() const;

    CGuiFolder* m_folder;
    CGuiOutLook* m_wndQuillockPage;
    CGuiOutLook* m_wndFileSettingsPage;
    CGuiOutLook* m_wndImportPage;
    CGuiOutLook* m_wndExportPage;
    CGuiOutLook* m_wndToolsPage;
    CGuiOutLook* m_wndAppearancePage;
};

}  // namespace quillock
