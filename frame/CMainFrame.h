// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <unordered_map>

#include "commands/CommandRouter.h"
#include "commands/CommandTable.h"
#include "document/LogFont.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;

namespace quillock {

class AppPreferenceCommands;
class AppSettings;
class CaptionBar;
class ClipboardService;
class CopyCommands;
class ExportCommand;
class FileLifecycle;
class GeneratorCommand;
class HealthCommand;
class HelpCommands;
class SyncCommand;
class IdleTimeout;
class FindCommands;
class ForwardingPrompts;
class ImportCommands;
class MergeCommands;
class OneTimeCodeCommands;
class PasswordDocument;
class PreferenceCommands;
class RecentFileMenu;
class SealCommands;
class Prompts;
class TreeCommands;
class WindowPanes;
class CMainToolBar;
class CNotesView;
class COutlookView;
class CPasswordListView;
class CPasswordTreeView;

// The one top-level window: menu bar, toolbar, caption bar with the file name and the find box,
// the four panes and the status bar. It routes every command through one hook; the open file
// is the document it is handed, which outlives it.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(PasswordDocument& document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    COutlookView* GetShortcutView() const { return m_shortcutView; }
    CPasswordTreeView* GetTreeView() const { return m_treeView; }
    CPasswordListView* GetListView() const { return m_listView; }
    CNotesView* GetNotesView() const { return m_notesView; }
    CaptionBar* GetCaptionBar() const { return m_wndCaptionBar; }
    CMainToolBar* GetToolBar() const { return m_wndToolBar; }
    QSplitter* GetMainSplitter() const { return m_wndMainSplitter; }
    QSplitter* GetRightSplitter() const { return m_wndRightSplitter; }

    // The frame's command hook: ends in-place editing, then carries the command out.
    void OnCommand(int id);
    // Switches every bar, the shortcut bar and the dialogs opened later to a display style.
    void ApplyTheme(int style);
    // Shows the open file's name on the file-name button, its full path as the tooltip.
    void UpdateFileCaption();
    // Shows the window as it was last closed, or maximized when no layout is stored.
    void ShowWindow();
    // What the first window can show without: the window icon (two pictures to decode; the
    // desktop shows the installed icon meanwhile). Called once the window is up.
    void FinishStartup();
    // Re-evaluates the enabling of every command.
    void UpdateCommandUI();

    PasswordDocument& Document() const { return m_doc; }
    CommandRouter& Router() { return m_router; }
    QAction* CommandAction(int id) const;
    // The recent-file list shown in the File menu, most recent first; its entries send the
    // commands 57616 onwards to `open`, with the entry's index.
    void SetRecentFiles(const QStringList& paths);
    void SetRecentFileHandler(std::function<void(int index)> open);
    QStringList RecentFiles() const;
    // Where the recent-file list is kept; without settings the list lives in the window only.
    void SetAppSettings(AppSettings* settings);
    AppSettings* Settings() const { return m_settings; }
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(const QString& path);

    // Questions and messages go through these prompts; SetPrompts exchanges the ones they go
    // on to (tests put scripted ones in), for the panes and every handler at once.
    class Prompts& Prompts();
    void SetPrompts(std::unique_ptr<class Prompts> prompts);
    FileLifecycle& Files() { return *m_files; }
    // The one way secrets reach the clipboard; it clears them again after the delay of the
    // settings, and the status bar says so.
    ClipboardService& Clipboard() { return *m_clipboard; }
    // Closes the open file after a quiet time or on screen lock; idle until started.
    IdleTimeout& IdleMonitor() { return *m_idleTimeout; }
    ExportCommand& Exports() { return *m_export; }
    HelpCommands& Help() { return *m_help; }
    SyncCommand& Sync() { return *m_sync; }
    SealCommands& Seals() { return *m_seals; }
    // The fonts chosen in the preferences, one per pane; a record without a face name keeps
    // the pane's font.
    void SetViewFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes);
    // The records last handed to SetViewFonts.
    const LOGFONTA& TreeFont() const;
    const LOGFONTA& ListFont() const;
    const LOGFONTA& NotesFont() const;

    QMenu* createPopupMenu() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void CreateClient();
    void CreateActions();
    void CreateMenus();
    void RestoreWindowLayout();
    void SaveWindowLayout();
    void CreateStatusBar();
    void RegisterFrameCommands();
    // Moves the focus `step` panes on among the tree, the field list and the notes, round.
    void FocusPane(int step);
    void ConnectViews();
    void CreateCommandHandlers();

    PasswordDocument& m_doc;
    CommandRouter m_router;
    std::unique_ptr<ForwardingPrompts> m_prompts;
    std::unique_ptr<WindowPanes> m_panes;
    AppSettings* m_settings = nullptr;
    std::unique_ptr<TreeCommands> m_treeCommands;
    std::unique_ptr<FileLifecycle> m_files;
    std::unique_ptr<ImportCommands> m_imports;
    std::unique_ptr<MergeCommands> m_merges;
    std::unique_ptr<ClipboardService> m_clipboard;
    std::unique_ptr<GeneratorCommand> m_generator;
    std::unique_ptr<AppPreferenceCommands> m_appPreferences;
    std::unique_ptr<IdleTimeout> m_idleTimeout;
    std::unique_ptr<ExportCommand> m_export;
    std::unique_ptr<PreferenceCommands> m_preferences;
    std::unique_ptr<FindCommands> m_finds;
    std::unique_ptr<CopyCommands> m_copies;
    std::unique_ptr<HelpCommands> m_help;
    std::unique_ptr<HealthCommand> m_health;
    std::unique_ptr<OneTimeCodeCommands> m_oneTimeCodes;
    std::unique_ptr<SyncCommand> m_sync;
    std::unique_ptr<SealCommands> m_seals;
    std::unique_ptr<class EditCommands> m_edits;
    std::unique_ptr<class AutoSave> m_autoSave;
    std::unordered_map<int, QAction*> m_actions;
    std::unique_ptr<RecentFileMenu> m_recent;
    bool m_layoutRestored = false;  // the window's geometry came from the settings

    CaptionBar* m_wndCaptionBar = nullptr;
    QSplitter* m_wndMainSplitter = nullptr;
    QSplitter* m_wndRightSplitter = nullptr;
    CMainToolBar* m_wndToolBar = nullptr;
    COutlookView* m_shortcutView = nullptr;
    CPasswordTreeView* m_treeView = nullptr;
    CPasswordListView* m_listView = nullptr;
    CNotesView* m_notesView = nullptr;
};

}  // namespace quillock
