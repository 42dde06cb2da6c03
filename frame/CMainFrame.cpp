// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "commands/CommandIds.h"
#include "commands/MenuBuilder.h"
#include "dialogs/Prompts.h"
#include "document/AppPaths.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/AppPreferenceCommands.h"
#include "frame/AutoSave.h"
#include "frame/CMainToolBar.h"
#include "frame/COutlookView.h"
#include "frame/CaptionBar.h"
#include "frame/CommandRouting.h"
#include "frame/CopyCommands.h"
#include "frame/EditCommands.h"
#include "frame/ExportCommand.h"
#include "frame/FileCaption.h"
#include "frame/FileLifecycle.h"
#include "frame/FindCommands.h"
#include "frame/ForwardingPrompts.h"
#include "frame/GeneratorCommand.h"
#include "frame/HealthCommand.h"
#include "frame/HelpCommands.h"
#include "frame/IdleTimeout.h"
#include "frame/ImportCommands.h"
#include "frame/MergeCommands.h"
#include "frame/OneTimeCodeCommands.h"
#include "frame/PreferenceCommands.h"
#include "frame/RecentFileMenu.h"
#include "frame/SealCommands.h"
#include "frame/SyncCommand.h"
#include "frame/TreeCommands.h"
#include "frame/WindowPanes.h"
#include "store/HintQuestions.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/PasswordTreeModel.h"
#include "widgets/ClipboardService.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"
#include "widgets/ImageStrips.h"
#include "widgets/PanePalette.h"

namespace quillock {

using namespace cmd;

namespace {

// Width and minimum of the panes, as users of the window have always had them.
constexpr int kShortcutWidth = 180, kShortcutMinimum = 150;
constexpr int kTreeWidth = 300, kTreeMinimum = 200;
constexpr int kListHeight = 400, kListMinimum = 300;
// The field list keeps room for its names and some of each value.
constexpr int kListMinimumWidth = 280;
// The size of a first start, where no window manager maximizes the window.
constexpr QSize kFirstSize(1100, 750);

}  // namespace

// The steps depend on their order: CreateClient makes m_panes, which RouteCommandsOn needs, and
// CreateActions fills m_actions, which the menus and toolbar look up by id. m_prompts is a
// forwarding wrapper, so SetPrompts can swap its target later while the handlers keep holding the
// same object.
CMainFrame::CMainFrame(PasswordDocument& document, QWidget* parent)
    : QMainWindow(parent),
      m_doc(document),
      m_prompts(std::make_unique<ForwardingPrompts>(std::make_unique<QtPrompts>())),
      m_clipboard(std::make_unique<ClipboardService>()) {
    setObjectName("mainFrame");
    setWindowTitle(QStringLiteral("Quillock"));
    CreateClient();
    RouteCommandsOn(m_router, m_doc, *m_panes, *m_prompts);
    CreateActions();
    CreateMenus();
    m_wndToolBar = new CMainToolBar(this);
    // The toolbar buttons use the same QAction objects as the menus, so they share the enabling
    // and the trigger.
    m_wndToolBar->LoadToolBar([this](int id) { return CommandAction(id); });
    m_wndToolBar->LoadToolBarImages(16, QString::fromLatin1(pictures::kToolbar16));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    CreateStatusBar();
    connect(m_clipboard.get(), &ClipboardService::cleared, this,
            [this] { statusBar()->showMessage(QStringLiteral("Clipboard cleared"), 5000); });
    UpdateFileCaption();
    RegisterFrameCommands();
    ConnectViews();
    connect(&m_router, &CommandRouter::stateChanged, this, &CMainFrame::UpdateCommandUI);
    connect(&m_doc, &PasswordDocument::pathChanged, this, &CMainFrame::UpdateFileCaption);
    connect(&m_doc, &PasswordDocument::opened, this, &CMainFrame::UpdateCommandUI);
    connect(&m_doc, &PasswordDocument::closed, this, &CMainFrame::UpdateCommandUI);
    connect(&m_doc, &PasswordDocument::journalChanged, this, &CMainFrame::UpdateCommandUI);
    // The caption marks a file with unsaved changes ("*safe.qlk - Quillock").
    connect(&m_doc, &PasswordDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&m_doc, &PasswordDocument::saved, this,
            [this] { statusBar()->showMessage(QStringLiteral("Saved"), 3000); });
    // New tree colours show at once.
    connect(&m_doc, &PasswordDocument::settingsChanged, this, [this] {
        if (PasswordTreeModel* model = m_treeView->TreeModel())
            model->ColoursChanged();
    });
    // The first-start size is clipped to the screen's free area. On a screen with 1024x700 free,
    // the window gets 1024x700.
    if (const QScreen* screen = this->screen())
        resize(kFirstSize.boundedTo(screen->availableGeometry().size()));
    else
        resize(kFirstSize);
    // Every start begins in the Office 2003 style; the choice is not remembered.
    ApplyTheme(STYLE_OFFICE_2003);
    // This sets the enabling of every command once, before any signal has come in.
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // The panes mirror the document's tree and let go of it before the window goes.
    m_idleTimeout.reset();
    m_treeCommands.reset();
    m_files.reset();
    m_imports.reset();
    m_export.reset();
    m_preferences.reset();
    m_finds.reset();
    m_listView->SetTree(nullptr);
    m_notesView->SetTree(nullptr);
    // The central widget, and the panes in it, are deleted here while the members they may use
    // still exist. Otherwise Qt would delete them as children only after the members are gone.
    delete takeCentralWidget();
}

void CMainFrame::CreateClient() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_wndCaptionBar = new CaptionBar(central);
    layout->addWidget(m_wndCaptionBar);

    m_wndMainSplitter = new QSplitter(Qt::Horizontal, central);
    m_wndMainSplitter->setObjectName("mainSplitter");
    // Panes that cannot collapse keep the minimum sizes set below when a splitter is dragged.
    m_wndMainSplitter->setChildrenCollapsible(false);
    m_shortcutView = new COutlookView(m_wndMainSplitter);
    m_treeView = new CPasswordTreeView(m_wndMainSplitter);
    m_wndRightSplitter = new QSplitter(Qt::Vertical, m_wndMainSplitter);
    m_wndRightSplitter->setObjectName("rightSplitter");
    m_wndRightSplitter->setChildrenCollapsible(false);
    m_listView = new CPasswordListView(m_wndRightSplitter);
    m_notesView = new CNotesView(m_wndRightSplitter);

    // Screen readers name each pane.
    m_shortcutView->setAccessibleName(QStringLiteral("Shortcut bar"));
    m_treeView->setAccessibleName(QStringLiteral("Password tree"));
    m_listView->setAccessibleName(QStringLiteral("Field list"));
    m_notesView->setAccessibleName(QStringLiteral("Notes"));
    m_wndCaptionBar->findEdit()->setAccessibleName(QStringLiteral("Find"));

    m_shortcutView->setMinimumWidth(kShortcutMinimum);
    m_treeView->setMinimumWidth(kTreeMinimum);
    m_listView->setMinimumHeight(kListMinimum);
    m_listView->setMinimumWidth(kListMinimumWidth);
    // Index 2 of the main splitter is the right-hand splitter, which takes extra width. Index 1 of
    // the right splitter is the notes pane, which takes extra height.
    m_wndMainSplitter->setStretchFactor(2, 1);
    m_wndRightSplitter->setStretchFactor(1, 1);
    // Ideal sizes; the last column and the notes take what is left.
    m_wndMainSplitter->setSizes({kShortcutWidth, kTreeWidth, 4 * kTreeWidth});
    m_wndRightSplitter->setSizes({kListHeight, kListHeight});
    layout->addWidget(m_wndMainSplitter, 1);
    setCentralWidget(central);
    // Whatever the panes change refreshes the caption and the command enabling through this
    // callback.
    m_panes = std::make_unique<WindowPanes>(*this, *m_treeView, *m_listView, *m_notesView, [this] {
        UpdateFileCaption();
        UpdateCommandUI();
    });

    // Commands from the shortcut bar and the caption bar go through OnCommand like menu actions,
    // so pending edits are stored first.
    connect(m_shortcutView, &COutlookView::commandTriggered, this, &CMainFrame::OnCommand);
    connect(m_wndCaptionBar, &CaptionBar::commandTriggered, this, &CMainFrame::OnCommand);

    // The hint-question list must exist before any dialog offers it.
    EnsureHintQuestionFile(QCoreApplication::applicationDirPath().toStdString(),
                           DataDirectory().toStdString());
}

void CMainFrame::CreateActions() {
    // Each row of the command table gets one QAction, stored by id in m_actions. Without a tooltip
    // of its own, the text minus '&' is used, so "&Open" shows "Open".
    for (const CommandInfo& info : CommandTable()) {
        auto* action = new QAction(QString::fromUtf8(info.text), this);
        action->setData(info.id);
        action->setStatusTip(QString::fromUtf8(info.prompt));
        action->setToolTip(info.tooltip ? QString::fromUtf8(info.tooltip)
                                        : QString::fromUtf8(info.text).remove(QLatin1Char('&')));
        if (info.shortcut) {
            // A command may answer to more than one key ("Ctrl+Y; Ctrl+Shift+Z").
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(info.shortcut)));
            // An application-wide context makes the key work whichever pane has focus.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(action);  // so its shortcut works while the menus are closed
        m_actions.emplace(id, action);
    }
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        // at throws if either view command is missing from the table.
        m_actions.at(id)->setCheckable(true);
        m_actions.at(id)->setChecked(true);
    }
    m_recent = std::make_unique<RecentFileMenu>(this, [this](int id) { OnCommand(id); });
    for (QAction* action : m_recent->Actions())
        m_actions.emplace(action->data().toInt(), action);
}

// An unknown id gives null, so callers such as the toolbar loader must accept a missing action.
QAction* CMainFrame::CommandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::CreateMenus() {
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
    for (const MenuEntry& top : MainMenuLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(top.text));
        FillMenu(
            menu, top.children, [this](int id) { return CommandAction(id); },
            [this](QMenu* fileMenu, const MenuEntry& entry) {
                m_recent->AddTo(fileMenu, QString::fromUtf8(entry.text));
            });
        // Enabling is refreshed each time a menu opens, so a menu never shows the state of an
        // earlier moment.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
}

void CMainFrame::SetRecentFiles(const QStringList& paths) {
    m_recent->SetFiles(paths);
    UpdateCommandUI();
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    // No CAP, NUM and SCRL panes: Qt cannot read the lock states of the keyboard, and panes
    // that never change would only mislead.
    // The idle prompt comes back whenever a command's prompt goes away.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& message) {
        if (message.isEmpty())
            bar->showMessage(QStringLiteral("Ready"));
    });
    bar->showMessage(QStringLiteral("Ready"));
}

void CMainFrame::RegisterFrameCommands() {
    m_router.SetHandler(ID_APP_EXIT, [this] { close(); });
    m_router.SetHandler(ID_VIEW_TOOLBAR, [this] {
        m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
        // The tick follows the real visibility after the toggle, not the old state.
        CommandAction(ID_VIEW_TOOLBAR)->setChecked(m_wndToolBar->isVisible());
    });
    m_router.SetHandler(ID_VIEW_STATUS_BAR, [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        CommandAction(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
    });
    m_router.SetHandler(ID_THEME_OFFICE_XP, [this] { ApplyTheme(STYLE_OFFICE_XP); });
    m_router.SetHandler(ID_THEME_OFFICE_2003, [this] { ApplyTheme(STYLE_OFFICE_2003); });
    m_router.SetHandler(ID_NEXT_PANE, [this] { FocusPane(1); });
    m_router.SetHandler(ID_PREV_PANE, [this] { FocusPane(-1); });
}

void CMainFrame::ConnectViews() {
    // The views get the tree and their hooks before CreateCommandHandlers runs, because the
    // handlers are built on top of the views.
    m_treeView->SetTree(&m_doc.Session(), &m_doc.Settings());
    m_treeView->SetCommandActions([this](int id) { return CommandAction(id); });
    m_treeView->SetEndEditingHook([this] { m_listView->EndInPlaceEdit(); });
    // Before the caret leaves a record its pending edits go into it; afterwards the list and
    // the notes show the new one.
    m_treeView->SetSelectionHooks(
        [this](TreeNode*) {
            m_listView->LeaveRecord();
            m_notesView->StoreNotes();
        },
        [this](TreeNode* now) {
            m_listView->ShowSelectedNode(now);
            m_notesView->LoadNotes(now);
            UpdateCommandUI();
        });
    m_listView->SetTree(&m_doc.Session());
    m_listView->SetPrompts(m_prompts.get());
    m_listView->SetCommandActions([this](int id) { return CommandAction(id); });
    m_notesView->SetTree(&m_doc.Session());
    m_notesView->SetPrompts(m_prompts.get());
    CreateCommandHandlers();
}

void CMainFrame::CreateCommandHandlers() {
    // The lambda reads m_settings at the moment of each call, so handlers see settings given later
    // through SetAppSettings; until then they see null.
    const auto settings = [this] { return m_settings; };
    Panes& panes = *m_panes;
    // The TreeCommands lambdas reach m_files, which is made just below; they run only after
    // construction.
    m_treeCommands = std::make_unique<TreeCommands>(TreeCommands::Context{
        m_doc.Session(), *m_treeView, *m_listView, *m_prompts, [this] { return m_doc.HasPath(); },
        [this] { m_files->DeleteOpenFile(); },
        [this] { return m_listView->hasFocus() || m_listView->isAncestorOf(focusWidget()); }});
    m_treeCommands->Register(m_router);
    // The list's own Delete goes straight to the tree's delete, not back through the command.
    disconnect(m_listView, &CPasswordListView::deleteRequested, nullptr, nullptr);
    connect(m_listView, &CPasswordListView::deleteRequested, this,
            [this] { m_treeCommands->Delete(); });
    // m_seals is made after FileLifecycle; these lambdas reach it only when they are called later.
    m_files = std::make_unique<FileLifecycle>(FileLifecycle::Context{
        m_doc, *m_prompts, panes, *m_recent, [this] { return m_seals->SealNewFiles(); },
        [this] { m_seals->NoticeIfLegacy(); }});
    m_files->Register(m_router);
    m_seals = std::make_unique<SealCommands>(SealCommands::Context{
        m_doc, settings, *m_prompts, *m_files, panes, statusBar(), CommandAction(ID_SEAL_FILE)});
    m_seals->Register(m_router);
    // A value a legacy file cannot hold can be kept by sealing the file instead.
    GetListView()->SetSealOffer([this] { return m_seals->SealForText(); });
    m_idleTimeout =
        std::make_unique<IdleTimeout>(IdleTimeout::Context{m_doc, *m_files, *m_prompts, panes});
    m_imports = std::make_unique<ImportCommands>(ImportCommands::Context{m_doc, *m_prompts, panes});
    m_imports->Register(m_router);
    m_merges.reset();  // it stops watching the window before the new one starts
    m_merges = std::make_unique<MergeCommands>(MergeCommands::Context{m_doc, *m_prompts, this});
    m_merges->Register(m_router);
    m_generator = std::make_unique<GeneratorCommand>(
        GeneratorCommand::Context{settings, *m_prompts, *m_clipboard, panes});
    m_generator->Register(m_router);
    m_appPreferences = std::make_unique<AppPreferenceCommands>(
        AppPreferenceCommands::Context{settings, *m_idleTimeout, panes});
    m_appPreferences->Register(m_router);
    m_export =
        std::make_unique<ExportCommand>(ExportCommand::Context{m_doc, settings, *m_prompts, panes});
    m_export->Register(m_router);
    m_preferences = std::make_unique<PreferenceCommands>(
        PreferenceCommands::Context{m_doc, settings, *m_prompts, panes});
    m_preferences->Register(m_router);
    m_finds = std::make_unique<FindCommands>(FindCommands::Context{
        m_doc, *m_treeView, *m_listView, *m_notesView, *m_wndCaptionBar, *this});
    m_finds->Register(m_router);
    m_copies = std::make_unique<CopyCommands>(CopyCommands::Context{*m_clipboard, panes});
    m_copies->Register(m_router);
    m_edits = std::make_unique<EditCommands>(m_doc, [this](int id) { return CommandAction(id); });
    m_edits->Register(m_router);
    // AutoSave registers no command: it works from the document's edit and save signals. Its
    // editing test is true while the field list's in-place editor is open.
    m_autoSave = std::make_unique<AutoSave>(
        AutoSave::Context{m_doc, [this] { return m_settings; }, *m_prompts, this,
                          [this] { return m_listView->InPlaceEdit() != nullptr; }});
    m_help = std::make_unique<HelpCommands>(HelpCommands::Context{*m_prompts, panes});
    m_help->Register(m_router);
    m_health =
        std::make_unique<HealthCommand>(HealthCommand::Context{m_doc, settings, *m_prompts, panes});
    m_health->Register(m_router);
    m_oneTimeCodes = std::make_unique<OneTimeCodeCommands>(
        OneTimeCodeCommands::Context{m_doc, *m_prompts, *m_clipboard, panes});
    m_oneTimeCodes->Register(m_router);
    m_sync = std::make_unique<SyncCommand>(
        SyncCommand::Context{m_doc, settings, *m_prompts, *m_files, panes});
    m_sync->Register(m_router);
}

// This returns the forwarding object, whose target may change through SetPrompts.
Prompts& CMainFrame::Prompts() {
    return *m_prompts;
}

void CMainFrame::SetPrompts(std::unique_ptr<class Prompts> prompts) {
    // Only the target inside the forwarding object changes. Every handler that holds *m_prompts
    // reaches the new prompts without being rebuilt.
    m_prompts->SetTarget(std::move(prompts));
}

void CMainFrame::SetAppSettings(AppSettings* settings) {
    // A null pointer clears the settings from the frame and the list view but leaves the recent
    // files, the clipboard delay and the layout as they were.
    m_settings = settings;
    m_listView->SetSettings(settings);
    if (settings) {
        m_recent->SetSettings(settings);
        UpdateCommandUI();
        m_clipboard->SetClearDelay(std::chrono::seconds(settings->ClipboardClearSeconds()));
        RestoreWindowLayout();
    }
}

void CMainFrame::RestoreWindowLayout() {
    // Called only with m_settings set. m_layoutRestored is true only for a non-empty geometry that
    // Qt accepts, and ShowWindow uses it to decide between show and showMaximized.
    const QByteArray geometry = m_settings->WindowLayout(setting::kWindowGeometry);
    m_layoutRestored = !geometry.isEmpty() && restoreGeometry(geometry);
    m_wndMainSplitter->restoreState(m_settings->WindowLayout(setting::kMainSplitter));
    m_wndRightSplitter->restoreState(m_settings->WindowLayout(setting::kRightSplitter));
    m_listView->SetNameColumnWidth(m_settings->NameColumnWidth());
}

void CMainFrame::SaveWindowLayout() {
    if (m_settings == nullptr)
        return;
    m_settings->SetWindowLayout(setting::kWindowGeometry, saveGeometry());
    m_settings->SetWindowLayout(setting::kMainSplitter, m_wndMainSplitter->saveState());
    m_settings->SetWindowLayout(setting::kRightSplitter, m_wndRightSplitter->saveState());
    m_settings->SetNameColumnWidth(m_listView->NameColumnWidth());
    m_settings->FlushWindowLayout();
}

void CMainFrame::ShowWindow() {
    if (m_layoutRestored)
        show();  // a window closed maximized comes back maximized
    else
        showMaximized();
}

void CMainFrame::FinishStartup() {
    QIcon appIcon(QString::fromLatin1(pictures::kAppIcon48));
    appIcon.addFile(QString::fromLatin1(pictures::kAppIcon128));  // for docks and dense screens
    setWindowIcon(appIcon);
}

QStringList CMainFrame::RecentFiles() const {
    return m_recent->Files();
}

void CMainFrame::AddToRecentFileList(const QString& path) {
    m_recent->Add(path);
    UpdateCommandUI();
}

void CMainFrame::RemoveFromRecentFileList(const QString& path) {
    m_recent->Remove(path);
    UpdateCommandUI();
}

// Step +1 or -1 cycles through tree, list and notes. From the tree, step -1 gives (0 - 1) % 3 = -1
// in C++; adding 3 and taking % 3 again yields 2, the notes pane.
void CMainFrame::FocusPane(int step) {
    const QList<QWidget*> panes{m_treeView, m_listView, m_notesView};
    const qsizetype count = panes.size();
    qsizetype current = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (panes[i]->isAncestorOf(focusWidget()) || panes[i] == focusWidget())
            current = i;
    }
    // From outside the panes, forward starts at the tree and backward at the notes.
    const qsizetype next =
        current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    panes[next]->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::UpdateCommandUI() {
    // Each action's enabling is asked of the router, and the shortcut bar applies the same test to
    // its own buttons.
    for (const auto& [id, action] : m_actions)
        action->setEnabled(m_router.IsEnabled(id));
    m_shortcutView->UpdateEnabling([this](int id) { return m_router.IsEnabled(id); });
}

void CMainFrame::SetRecentFileHandler(std::function<void(int index)> open) {
    m_recent->SetHandler(m_router, open);
}

void CMainFrame::OnCommand(int id) {
    // Half-typed values, in the field list and in the notes, go into their record before any
    // command runs.
    m_listView->EndInPlaceEdit();
    m_notesView->StoreNotes();
    m_router.Execute(id);
}

void CMainFrame::UpdateFileCaption() {
    const QString& path = m_doc.Path();
    // "[*]" is where Qt puts the mark of unsaved changes.
    setWindowTitle(path.isEmpty()
                       ? QStringLiteral("Quillock")
                       : QStringLiteral("[*]%1 - Quillock").arg(QFileInfo(path).fileName()));
    setWindowModified(m_doc.IsModified());
    // The caption bar shows the path with native separators, or FileCaptionFor of an empty string
    // when no file has a path.
    m_wndCaptionBar->SetFileCaption(FileCaptionFor(path), path.isEmpty()
                                                              ? FileCaptionFor(QString())
                                                              : QDir::toNativeSeparators(path));
}

void CMainFrame::SetViewFonts(const LOGFONTA& tree, const LOGFONTA& list, const LOGFONTA& notes) {
    m_panes->SetFonts(tree, list, notes);
}

const LOGFONTA& CMainFrame::TreeFont() const {
    return m_panes->ChosenFont(Panes::Pane::Tree);
}

const LOGFONTA& CMainFrame::ListFont() const {
    return m_panes->ChosenFont(Panes::Pane::List);
}

const LOGFONTA& CMainFrame::NotesFont() const {
    return m_panes->ChosenFont(Panes::Pane::Notes);
}

void CMainFrame::ApplyTheme(int style) {
    // The global flag and GuiDrawLayer's static style are read by the drawing code, so both are
    // set before any colours are taken.
    g_bOfficeXpTheme = style == STYLE_OFFICE_XP ? 1 : 0;
    GuiDrawLayer::m_Style = style;
    const QColor face = GuiDrawLayer::GetRGBColorFace(style);
    const QColor shadow = GuiDrawLayer::GetRGBColorShadow(style);
    for (QWidget* bar : std::initializer_list<QWidget*>{menuBar(), m_wndToolBar, statusBar()}) {
        SetFaceWithText(bar, face);
        bar->setAutoFillBackground(true);
    }
    m_wndCaptionBar->SetStyle(style);
    m_shortcutView->ApplyShortcutStyle(style);
    // Palettes rather than a style sheet: re-polishing the whole window is slow at start-up.
    for (QSplitter* splitter : {m_wndMainSplitter, m_wndRightSplitter}) {
        // The loop starts at 1 because a QSplitter's handle 0 is never shown.
        for (int i = 1; i < splitter->count(); ++i) {
            QSplitterHandle* bar = splitter->handle(i);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, shadow);
            bar->setPalette(palette);
            bar->setAutoFillBackground(true);
        }
    }
    update();
}

bool CMainFrame::event(QEvent* event) {
    // Coming back to the window is when a change another program made to the file shows.
    if (event->type() == QEvent::WindowActivate && m_files)
        m_files->OfferReloadIfChanged();
    return QMainWindow::event(event);
}

QMenu* CMainFrame::createPopupMenu() {
    // The toolbar is shown and hidden from the View menu only, so its tick stays true.
    return nullptr;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The in-place edit is ended first so that a half-typed value is part of the save. The layout
    // is stored only when the window really closes.
    m_listView->EndInPlaceEdit();
    // The open file is saved on the way out; a save that fails keeps the window open.
    if (m_files->SaveBeforeExit()) {
        SaveWindowLayout();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace quillock
