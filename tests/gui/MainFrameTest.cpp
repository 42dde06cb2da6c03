// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CMainToolBar.h"
#include "frame/COutlookView.h"
#include "frame/CaptionBar.h"
#include "frame/FileCaption.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/NameColumn.h"
#include "widgets/CGuiOutLook.h"
#include "widgets/CGuiToolButton.h"
#include "widgets/GuiDrawLayer.h"
#include "widgets/GuiStyle.h"

using namespace quillock;
using namespace quillock::cmd;

namespace {

// A menu written out as lines: "text [shortcut] =id", submenus indented, separators "-".
void Describe(const QMenu* menu, const QString& indent, QStringList& lines) {
    // Walks the menu's own actions in order. A submenu is described by a recursive call with two
    // more spaces of indent, so nesting depth shows up as indentation in the listing.
    for (QAction* action : menu->actions()) {
        // Hidden actions are dropped, so the expected listing holds only entries a user can see,
        // even when more actions exist in the menu.
        if (!action->isVisible())
            continue;
        // A separator is written as a bare "-" at the current indent.
        if (action->isSeparator()) {
            lines << indent + "-";
        } else if (action->menu()) {
            // A submenu entry gets a trailing " >", and its contents follow one level deeper. For
            // example, "  &New >" is followed by "    &New File [Ctrl+N] =57600".
            lines << indent + action->text() + " >";
            Describe(action->menu(), indent + "  ", lines);
        } else {
            QString line = indent + action->text();
            // The shortcut is appended in brackets only when one is set, in QKeySequence::toString
            // form, such as "[Ctrl+N]".
            if (!action->shortcut().isEmpty())
                line += " [" + action->shortcut().toString() + "]";
            // The action's data is read as the command id. Entries without valid data, such as
            // "Recent Files", get no "=id" suffix.
            if (action->data().isValid())
                line += " =" + QString::number(action->data().toInt());
            lines << line;
        }
    }
}

}  // namespace

// Each test slot builds its own PasswordDocument and CMainFrame, so frames share nothing except
// process-wide globals such as g_bOfficeXpTheme and GuiDrawLayer::m_Style. The theme test starts
// from and returns to the Office 2003 values of these globals.
class MainFrameTest : public QObject {
    Q_OBJECT
  private slots:
    // Flattens the whole menu bar into text lines and compares them with one literal list. Any
    // change to wording, order, shortcut, id, visibility or nesting fails this test.
    void menuBarMatchesTheMenuTable() {
        PasswordDocument document;
        CMainFrame frame(document);
        QStringList lines;
        // Top-level titles are written without indent, and the menus under them start at two
        // spaces.
        for (QAction* top : frame.menuBar()->actions()) {
            lines << top->text();
            Describe(top->menu(), "  ", lines);
        }
        // "&&" in "Change Hint Qn. && Answer" is the escaped ampersand of the action text. No
        // recent-file entries appear between the separators around "Recent Files", so a new frame
        // with no history shows none.
        const QStringList expected{
            "&File",
            "  &New >",
            "    &New File [Ctrl+N] =57600",
            "    New &Template [Ctrl+T] =32805",
            "    Load From Template [Ctrl+L] =32801",
            "  &Open... [Ctrl+O] =57601",
            "  -",
            "  Save [Ctrl+S] =32795",
            "  Save As =32804",
            "  Delete =32792",
            "  -",
            "  Merge From File... =32827",
            "  Export to MS Excel =32818",
            "  Export >",
            "    To KeePass 2 XML... =32861",
            "    To Quillock CSV... =32867",
            "    To Quillock JSON... =32868",
            "  -",
            "  Edit Template =32802",
            "  Save As Template =32803",
            "  -",
            "  Recent Files",
            "  -",
            "  Close =32793",
            "  E&xit =57665",
            "&Edit",
            "  &Undo [Ctrl+Z] =57643",
            "  &Redo [Ctrl+Y] =57644",
            "Category",
            "  Add Category =32771",
            "  Create Copy =32796",
            "  Import Passwords >",
            "    From Quillock Files =32815",
            "    From Comma Separated Files =32816",
            "    From Tab Delimited Files =32817",
            "    -",
            "    From KeePass 2 XML... =32842",
            "    From KeePassXC CSV... =32843",
            "    From Bitwarden JSON... =32844",
            "    From Bitwarden CSV... =32845",
            "    From Chrome CSV... =32846",
            "    From 1Password CSV... =32847",
            "    From Quillock CSV... =32848",
            "    From Any Supported File... =32840",
            "  -",
            "  Modify =32772",
            "  Delete =32773",
            "Item",
            "  Add Item =32774",
            "  Create Copy =32797",
            "  -",
            "  Modify =32775",
            "  Delete =32776",
            "File Settings",
            "  Edit Custom Fields =32785",
            "  Color Settings =32786",
            "  Change Password =32787",
            "  Change Hint Qn. && Answer =32788",
            "  -",
            "  Seal File with Strong Encryption =32825",
            "Tools",
            "  Expand All =32813",
            "  Collapse All =32814",
            "  -",
            "  Password Generator =32819",
            "  Password Health... =32826",
            "  Synchronize =32778",
            "  -",
            "  Preference >",
            "    Font Preference =32779",
            "    Application Preference =32822",
            "&View",
            "  &Toolbar =59392",
            "  &Status Bar =59393",
            "  -",
            "  Themes >",
            "    Office XP =32820",
            "    Office 2003 =32821",
            "&Help",
            "  &Help [F1] =32780",
            "  Quillock Website =32824",
            "  -",
            "  &About Quillock... =57664",
        };
        // QCOMPARE on two QStringLists reports where they first differ.
        QCOMPARE(lines, expected);
    }

    // Offers twelve paths and expects only the first ten to be kept. It also expects each
    // recent-file command to hand its slot index to the installed handler.
    void recentFilesTakeThePlaceOfTheirPlaceholder() {
        PasswordDocument document;
        CMainFrame frame(document);
        QStringList opened;
        // The handler gets an index and reads the path back through RecentFiles(). Capturing frame
        // by reference is fine because the frame outlives every trigger in this test.
        frame.SetRecentFileHandler([&](int index) { opened << frame.RecentFiles().at(index); });
        QStringList paths;
        // Twelve paths, file0 to file11, which is two more than the list holds.
        for (int i = 0; i < 12; ++i)
            paths << QString("/safe/file%1.qlk").arg(i);
        frame.SetRecentFiles(paths);
        // The list is capped at ten. Together with the next checks, this shows file0 to file9 are
        // kept and file10 and file11 are dropped.
        QCOMPARE(frame.RecentFiles().size(), 10);
        QVERIFY(!frame.CommandAction(ID_FILE_MRU_FIRST)->text().isEmpty());
        // The tenth slot is labelled "&0" followed by the full path of the tenth kept file.
        QCOMPARE(frame.CommandAction(ID_FILE_MRU_LAST)->text(), QString("&0 /safe/file9.qlk"));
        QVERIFY(frame.CommandAction(ID_FILE_MRU_LAST)->isEnabled());
        // Slot ID_FILE_MRU_FIRST + 1 passes index 1 to the handler, which reads "/safe/file1.qlk".
        frame.CommandAction(ID_FILE_MRU_FIRST + 1)->trigger();
        QCOMPARE(opened, QStringList{"/safe/file1.qlk"});
    }

    // Compares the toolbar's actions with a table, position by position. A row with id 0 stands
    // for a separator.
    void toolbarMatchesTheButtonTable() {
        PasswordDocument document;
        CMainFrame frame(document);
        struct Button {
            int id;
            const char* tooltip;
            const char* prompt;
        };
        // 22 rows, 5 of them separators. A null prompt, as for About, means the status tip is not
        // checked.
        const QList<Button> expected{
            {ID_FILE_NEW, "New", "Create a new document"},
            {ID_FILE_OPEN, "Open", "Open an existing document"},
            {ID_SAVE_FILE, "Save", "Save the active document"},
            {0, nullptr, nullptr},
            {ID_ADD_CATEGORY, "New Category", "Adds a Category"},
            {ID_ADD_ITEM, "New Item", "Adds an Item"},
            {ID_MODIFY, "Modify", "Modify"},
            {ID_DELETE, "Delete", "Delete"},
            {0, nullptr, nullptr},
            {ID_MOVE_UP, "Move up", "Move up"},
            {ID_MOVE_DOWN, "Move down", "Move down"},
            {ID_CREATE_COPY, "Creates a Copy", "Creates a Copy"},
            {0, nullptr, nullptr},
            {ID_EXPAND_ALL, "Expand All", "Expand All"},
            {ID_COLLAPSE_ALL, "Collapse All", "Collapse All"},
            {0, nullptr, nullptr},
            {ID_EDIT_CUSTOM_FIELDS, "Edit Custom Fields", "Edit Custom Fields"},
            {ID_COLOR_SETTINGS, "Color Settings", "Color Settings"},
            {ID_FONT_PREFERENCE, "Preferences", "Preferences"},
            {0, nullptr, nullptr},
            {ID_HELP, "Displays Help", "Displays Help"},
            {ID_APP_ABOUT, "About", nullptr},
        };
        const QList<QAction*> actions = frame.GetToolBar()->actions();
        // The counts must match first so the indexed loop below stays in range on both lists.
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i].id == 0) {
                // On failure the row index is the message, which points at the misplaced
                // separator.
                QVERIFY2(actions[i]->isSeparator(), qPrintable(QString::number(i)));
                continue;
            }
            QCOMPARE(actions[i]->data().toInt(), expected[i].id);
            QCOMPARE(actions[i]->toolTip(), QString(expected[i].tooltip));
            if (expected[i].prompt)
                QCOMPARE(actions[i]->statusTip(), QString(expected[i].prompt));
            // Every button must have an icon. Its tooltip names the failing row.
            QVERIFY2(!actions[i]->icon().isNull(), expected[i].tooltip);
        }
    }

    // Checks each command's enabling rule against six fixed states through IsAllowedByRule alone,
    // with no window involved.
    void enablingRulesAsATable() {
        // A default-constructed CommandState is the "none" column. closedWithSelection clears the
        // first two flags of the open states, and openNoSelection clears the third and leaves the
        // kind Unset.
        CommandState none;
        CommandState openRoot{true, true, true, NodeKind::Root};
        CommandState openCategory{true, true, true, NodeKind::Category};
        CommandState openItem{true, true, true, NodeKind::Item};
        CommandState openNoSelection{true, true, false, NodeKind::Unset};
        CommandState closedWithSelection{false, false, true, NodeKind::Item};
        struct Row {
            int id;
            bool none, root, category, item, noSelection, closedSelected;
        };
        // How to read a row: ID_ADD_ITEM is allowed with a root, category or item selected in an
        // open file, but not without a selection or when closed. Only MOVE_UP, SORT_ALPHABETICAL,
        // EXPAND_ALL and FILE_NEW pass in every state. Besides those, only ID_MODIFY and ID_DELETE
        // pass in closedWithSelection.
        const QList<Row> rows{
            {ID_ADD_CATEGORY, false, true, true, true, true, false},
            {ID_REFRESH, false, true, true, true, true, false},
            {ID_ADD_ITEM, false, true, true, true, false, false},
            {ID_MODIFY_CATEGORY, false, true, true, false, false, false},
            {ID_DELETE_CATEGORY, false, true, true, false, false, false},
            {ID_IMPORT_QUILLOCK, false, true, true, false, false, false},
            {ID_IMPORT_COMMA, false, true, true, false, false, false},
            {ID_IMPORT_TAB, false, true, true, false, false, false},
            {ID_MODIFY_ITEM, false, false, false, true, false, false},
            {ID_DELETE_ITEM, false, false, false, true, false, false},
            {ID_COPY_ITEM, false, false, false, true, false, false},
            {ID_COPY_CATEGORY, false, false, true, false, false, false},
            {ID_CREATE_COPY, false, false, true, true, false, false},
            {ID_MODIFY, false, true, true, true, false, true},
            {ID_DELETE, false, true, true, true, false, true},
            {ID_MOVE_UP, true, true, true, true, true, true},
            {ID_SORT_ALPHABETICAL, true, true, true, true, true, true},
            {ID_EXPAND_ALL, true, true, true, true, true, true},
            {ID_SAVE_FILE, false, true, true, true, true, false},
            {ID_CLOSE_FILE, false, true, true, true, true, false},
            {ID_FILE_NEW, true, true, true, true, true, true},
            {ID_EDIT_CUSTOM_FIELDS, false, true, true, true, true, false},
        };
        for (const Row& row : rows) {
            // FindCommand can return null for an unknown id. QVERIFY2 ends the test there, before
            // info is dereferenced below.
            const CommandInfo* info = FindCommand(row.id);
            QVERIFY2(info, qPrintable(QString::number(row.id)));
            const QString id = QString::number(row.id);
            // The remaining columns use QVERIFY2 with the id as the message, so a failure names
            // the command it concerns.
            QCOMPARE(IsAllowedByRule(info->rule, none), row.none);
            QVERIFY2(IsAllowedByRule(info->rule, openRoot) == row.root, qPrintable(id));
            QVERIFY2(IsAllowedByRule(info->rule, openCategory) == row.category, qPrintable(id));
            QVERIFY2(IsAllowedByRule(info->rule, openItem) == row.item, qPrintable(id));
            QVERIFY2(IsAllowedByRule(info->rule, openNoSelection) == row.noSelection,
                     qPrintable(id));
            QVERIFY2(IsAllowedByRule(info->rule, closedWithSelection) == row.closedSelected,
                     qPrintable(id));
        }
    }

    // With an empty document, an unbuilt export stays disabled while a theme command is enabled. A
    // handler installed on the router runs both when OnCommand is called directly and when the
    // action is triggered.
    void unbuiltCommandsAreDisabledAndCommandsRunThroughTheHook() {
        PasswordDocument document;
        CMainFrame frame(document);
        // Refreshes the enabled flags from the current, empty document before they are checked.
        frame.UpdateCommandUI();
        QVERIFY(!frame.CommandAction(ID_EXPORT_EXCEL)->isEnabled());
        QVERIFY(frame.CommandAction(ID_THEME_OFFICE_XP)->isEnabled());
        int runs = 0;
        // Installs a counting handler for ID_EXPAND_ALL, which is allowed in every state of the
        // rule table above.
        frame.Router().SetHandler(ID_EXPAND_ALL, [&] { ++runs; });
        QVERIFY(frame.CommandAction(ID_EXPAND_ALL)->isEnabled());
        // The direct call and the trigger are the two routes into a command. A count of 2 shows
        // that both reach the router handler.
        frame.OnCommand(ID_EXPAND_ALL);
        frame.CommandAction(ID_EXPAND_ALL)->trigger();
        QCOMPARE(runs, 2);
    }

    // Whatever a command throws becomes a message; the window and the open file go on.
    void failingCommandsBecomeMessages_data() {
        // kind selects which exception the handler throws. message is a fragment the shown text
        // must contain.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad_alloc") << 0 << "There was not enough memory";
        QTest::newRow("length_error") << 1 << "more memory than a program can have";
        QTest::newRow("runtime_error") << 2 << "could not be finished: boom.";
    }
    // Each exception type thrown by a command must become exactly one message. The frame must
    // still dispatch the next command afterwards.
    void failingCommandsBecomeMessages() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        PasswordDocument document;
        CMainFrame frame(document);
        // The prompts object is handed over to the frame. A raw pointer is kept to read its
        // messages, and it stays valid while the frame lives.
        auto prompts = std::make_unique<testing::RecordingPrompts>();
        auto* shown = prompts.get();
        frame.SetPrompts(std::move(prompts));
        // Kind 0 throws std::bad_alloc directly, and kind 1 asks std::string::reserve for more
        // than max_size(). Any other kind throws std::runtime_error("boom"), whose text is
        // expected inside the message.
        frame.Router().SetHandler(ID_EXPAND_ALL, [kind] {
            if (kind == 0)
                throw std::bad_alloc();
            if (kind == 1)
                std::string().reserve(std::string().max_size() + 1);
            throw std::runtime_error("boom");
        });
        // One failure gives one message. The second call shows the frame still runs commands after
        // a throw and adds a second message.
        frame.OnCommand(ID_EXPAND_ALL);
        QCOMPARE(shown->messages.size(), 1);
        // Matching with contains lets the surrounding wording change. On failure, the message
        // actually shown is printed.
        QVERIFY2(shown->messages[0].contains(message), qPrintable(shown->messages[0]));
        frame.OnCommand(ID_EXPAND_ALL);
        QCOMPARE(shown->messages.size(), 2);
    }

    // Switches from Office 2003 to Office XP and back. It checks the global flags and the window
    // colour of the toolbar, status bar and menu bar against GuiDrawLayer's face colour for each
    // style.
    void themeSwitchRecoloursTheBarsAndBack() {
        PasswordDocument document;
        CMainFrame frame(document);
        QCOMPARE(g_bOfficeXpTheme, 0);
        // The toolbar's window colour at startup is the 2003 baseline used at the end.
        const QColor face2003 = frame.GetToolBar()->palette().color(QPalette::Window);
        QCOMPARE(face2003, GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_2003));
        frame.OnCommand(ID_THEME_OFFICE_XP);
        QCOMPARE(g_bOfficeXpTheme, 1);
        QCOMPARE(GuiDrawLayer::m_Style, int(STYLE_OFFICE_XP));
        QCOMPARE(frame.GetToolBar()->palette().color(QPalette::Window),
                 GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_XP));
        QCOMPARE(frame.statusBar()->palette().color(QPalette::Window),
                 GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_XP));
        // Keeps the test from passing vacuously if both styles had the same face colour.
        QVERIFY(GuiDrawLayer::GetRGBColorFace(STYLE_OFFICE_XP) != face2003);
        frame.OnCommand(ID_THEME_OFFICE_2003);
        QCOMPARE(g_bOfficeXpTheme, 0);
        // After switching back, the menu bar carries the 2003 face again, and g_bOfficeXpTheme is
        // 0 for later tests.
        QCOMPARE(frame.menuBar()->palette().color(QPalette::Window), face2003);
    }

    // Each view command toggles only its own bar. The caption bar and the other bar stay visible.
    void viewCommandsHideExactlyTheirBar() {
        PasswordDocument document;
        CMainFrame frame(document);
        // show() is needed because isVisible() is false for children of a window that was never
        // shown.
        frame.show();
        // A second ID_VIEW_TOOLBAR, further down, brings the toolbar back, so the command is a
        // toggle.
        frame.OnCommand(ID_VIEW_TOOLBAR);
        QVERIFY(!frame.GetToolBar()->isVisible());
        QVERIFY(frame.statusBar()->isVisible());
        QVERIFY(frame.GetCaptionBar()->isVisible());
        // The menu action's check mark follows the bar's visibility.
        QVERIFY(!frame.CommandAction(ID_VIEW_TOOLBAR)->isChecked());
        frame.OnCommand(ID_VIEW_STATUS_BAR);
        QVERIFY(!frame.statusBar()->isVisible());
        frame.OnCommand(ID_VIEW_TOOLBAR);
        QVERIFY(frame.GetToolBar()->isVisible());
    }

    // A fresh frame shows "Ready", three main panes with the shortcut view first, two right panes
    // and the "Untitled" caption.
    void statusBarAndPanes() {
        PasswordDocument document;
        CMainFrame frame(document);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Ready"));
        // Lock-key panes Qt cannot fill are not shown.
        for (const char* indicator : {"CAP", "NUM", "SCRL"})
            QVERIFY(!frame.statusBar()->findChild<QWidget*>(indicator));
        // The main splitter holds three widgets, and the first one is the shortcut view.
        QCOMPARE(frame.GetMainSplitter()->count(), 3);
        QCOMPARE(frame.GetMainSplitter()->widget(0),
                 static_cast<QWidget*>(frame.GetShortcutView()));
        QCOMPARE(frame.GetRightSplitter()->count(), 2);
        // Three trailing spaces, as FileCaptionFor gives for an empty path.
        QCOMPARE(frame.GetCaptionBar()->FileCaption(), QString("Untitled   "));
        // Each pane has a name of its own for screen readers.
        QSet<QString> names;
        // Collecting names in a set means that size 5 proves no two of the five panes share a
        // name. The next check rules out an empty one.
        for (QWidget* pane : std::initializer_list<QWidget*>{
                 frame.GetShortcutView(), frame.GetTreeView(), frame.GetListView(),
                 frame.GetNotesView(), frame.GetCaptionBar()->findEdit()})
            names.insert(pane->accessibleName());
        QCOMPARE(names.size(), 5);
        QVERIFY(!names.contains(QString()));
    }

    void eachAltKeyHasOneTargetInTheWholeWindow() {
        PasswordDocument document;
        CMainFrame frame(document);
        // The window must be shown, activated and confirmed active before key clicks reach it and
        // focusWidget() means anything.
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Every mnemonic of the menu bar, the labels and the buttons, counted once each.
        QMap<QString, QStringList> owners;
        // Texts without an &-marked letter give an empty mnemonic, which collects under the empty
        // key removed below.
        for (QAction* top : frame.menuBar()->actions())
            owners[QKeySequence::mnemonic(top->text()).toString()] << top->text();
        // Only visible labels and buttons count, since hidden ones cannot take the key.
        for (QLabel* label : frame.findChildren<QLabel*>())
            if (label->isVisible())
                owners[QKeySequence::mnemonic(label->text()).toString()] << label->text();
        for (QAbstractButton* button : frame.findChildren<QAbstractButton*>())
            if (button->isVisible())
                owners[QKeySequence::mnemonic(button->text()).toString()] << button->text();
        owners.remove(QString());
        // A key with more than one owner fails, and the message lists every text that claims it.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + ": " + it.value().join(" | ")));
        // Ensures the two keys used below are really bound somewhere.
        QVERIFY(owners.contains("Alt+I") && owners.contains("Alt+F"));

        QWidget* findBox = frame.GetCaptionBar()->findEdit();
        QTest::keyClick(&frame, Qt::Key_I, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), findBox);
        frame.GetTreeView()->setFocus();
        QTest::keyClick(&frame, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), findBox);

        frame.GetTreeView()->setFocus();
        // Alt+F must open the File menu, not reach the find box. QTRY_COMPARE waits because the
        // popup may open after the key event returns.
        QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
        QMenu* fileMenu = frame.menuBar()->actions().first()->menu();
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(fileMenu));
        QVERIFY(QApplication::focusWidget() != findBox);
        // Closes the popup so it does not linger after the test.
        fileMenu->close();
    }

    // The toolbar cannot be moved or floated, and there is no bar context menu. Shortcut-pane
    // buttons take their enabled state from the same command state as the menu entries.
    void toolbarStaysPutAndShortcutButtonsFollowTheMenus() {
        PasswordDocument document;
        CMainFrame frame(document);
        frame.show();
        // createPopupMenu returning null means right-clicking a bar offers no menu that could hide
        // the toolbar.
        QVERIFY(!frame.GetToolBar()->isMovable() && !frame.GetToolBar()->isFloatable());
        QVERIFY(frame.createPopupMenu() == nullptr);  // no menu that hides the toolbar
        QVERIFY(frame.CommandAction(ID_VIEW_TOOLBAR)->isChecked());

        // Looks up the shortcut view's button for a command on a given page.
        auto button = [&](int page, int id) {
            return frame.GetShortcutView()->page(page)->GetButton(id);
        };
        // Quillock page: Save needs an open file, Open does not.
        QVERIFY(!button(0, ID_SAVE_FILE)->isEnabled());
        QVERIFY(button(0, ID_FILE_OPEN)->isEnabled());
        QTemporaryDir dir;
        testing::OpenEmptyFile(document, dir.filePath("open.qlk"));
        QVERIFY(button(0, ID_SAVE_FILE)->isEnabled());
        // Every button agrees with its menu entry.
        for (int page = 0; page < 6; ++page)
            for (const CGuiOutLook::Item& item : frame.GetShortcutView()->page(page)->items())
                QCOMPARE(item.button->isEnabled(), frame.CommandAction(item.command)->isEnabled());
    }

    // Closing the window stores its size, splitter sizes and name column width, and ShowWindow on
    // a new frame restores them. Closing an unchanged window leaves the settings file untouched.
    void windowComesBackAsItWasClosed() {
        QTemporaryDir dir;
        // Both settings files live in the temporary directory.
        AppSettings settings(dir.filePath("Quillock.conf"), dir.filePath("BVQuillock.ini"));
        QList<int> mainSizes, rightSizes;
        {
            PasswordDocument document;
            CMainFrame frame(document);
            frame.SetAppSettings(&settings);
            // This check runs before anything is stored, so it tests the default size of a first
            // start.
            QVERIFY(frame.width() > 640);  // a first start is not a small window
            frame.show();
            frame.resize(760, 560);
            // The sizes are read back after setting them, because a splitter may adjust requested
            // values. Restoring must match what it actually took.
            frame.GetMainSplitter()->setSizes({160, 230, 360});
            frame.GetRightSplitter()->setSizes({320, 150});
            frame.GetListView()->SetNameColumnWidth(190);
            mainSizes = frame.GetMainSplitter()->sizes();
            rightSizes = frame.GetRightSplitter()->sizes();
            QVERIFY(frame.close());
        }
        // A second frame on the same AppSettings object picks up what the first stored on close.
        PasswordDocument document;
        CMainFrame frame(document);
        frame.SetAppSettings(&settings);
        frame.ShowWindow();
        QCOMPARE(frame.size(), QSize(760, 560));
        QCOMPARE(frame.GetMainSplitter()->sizes(), mainSizes);
        QCOMPARE(frame.GetRightSplitter()->sizes(), rightSizes);
        QCOMPARE(frame.GetListView()->NameColumnWidth(), 190);
        // Cell (0,0) has the restored width, so the value reached the drawn column and not just a
        // stored field.
        QCOMPARE(frame.GetListView()->CellRect(0, 0).width(), 190);

        QVERIFY(frame.close());

        // The layout reached the disk; a window that closes as it opened does not rewrite the
        // file (a write replaces it whole: a new inode and a new time).
        QCOMPARE(AppSettings(dir.filePath("Quillock.conf"), dir.filePath("BVQuillock.ini"))
                     .NameColumnWidth(),
                 190);
        // encodeName gives the local 8-bit path that ::stat expects.
        const QByteArray conf = QFile::encodeName(dir.filePath("Quillock.conf"));
        struct stat before {};
        QCOMPARE(::stat(conf.constData(), &before), 0);
        {
            PasswordDocument unchangedDocument;
            CMainFrame unchanged(unchangedDocument);
            unchanged.SetAppSettings(&settings);
            unchanged.ShowWindow();
            QVERIFY(unchanged.close());
        }
        struct stat after {};
        QCOMPARE(::stat(conf.constData(), &after), 0);
        // st_mtim is the POSIX timespec field. Comparing the nanoseconds as well catches a rewrite
        // within the same second.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }

    // A stored width that is no number or no sensible width leaves the default; one wider than
    // the pane is shown as wide as the pane allows.
    void storedNameColumnWidthIsJudged_data() {
        // The value is written as a string so that non-numeric text like "wide" reaches the reader
        // unchanged.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");  // -1: the pane's width less the value column's least
        QTest::newRow("sensible") << "170" << 170;
        QTest::newRow("not a number") << "wide" << 150;
        QTest::newRow("zero") << "0" << 150;
        QTest::newRow("negative") << "-20" << 150;
        // INT_MAX is no sensible width, so the default of 150 stays.
        QTest::newRow("beyond any screen") << "2147483647" << 150;
        // The -1 sentinel expects a clamp. For example, a 500-pixel viewport gives 500 -
        // NameColumn::kMinimumValueWidth.
        QTest::newRow("wider than the pane") << "4000" << -1;
    }
    void storedNameColumnWidthIsJudged() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        QTemporaryDir dir;
        {
            // QSettings is scoped so it is destroyed, and writes its file, before AppSettings
            // reads the same path.
            QSettings file(dir.filePath("Quillock.conf"), QSettings::IniFormat);
            file.setValue("Window/NameColumnWidth", stored);
        }
        AppSettings settings(dir.filePath("Quillock.conf"), dir.filePath("BVQuillock.ini"));
        PasswordDocument document;
        CMainFrame frame(document);
        frame.SetAppSettings(&settings);
        frame.resize(760, 560);
        frame.show();
        // Waiting for exposure lets the viewport reach its final width before it is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const CPasswordListView* list = frame.GetListView();
        const int pane = list->viewport()->width();
        // Ensures the viewport is wide enough for the clamp expectation to be meaningful.
        QVERIFY(pane > 100);
        QCOMPARE(list->CellRect(0, 0).width(),
                 width < 0 ? pane - NameColumn::kMinimumValueWidth : width);
    }

    // Screen readers read the field list as a table of the record selected in the tree.
    void fieldListTableFollowsTheTreeSelection() {
        // The list view's accessible table shows one record: the root's fields while it is
        // selected, then the item's fields with the password masked.
        QTemporaryDir dir;
        PasswordDocument document;
        CMainFrame frame(document);
        testing::OpenEmptyFile(document, dir.filePath("open.qlk"));
        // A root "Vault" with one item "Mail" whose password is "pa55", inserted into the open
        // document's session.
        TreeNode* root =
            InsertNode(document.Session(), nullptr, testing::Node("Vault", NodeKind::Root));
        PasswordNode mail = testing::Node("Mail", NodeKind::Item);
        mail.password = "pa55";
        TreeNode* item = InsertNode(document.Session(), root, mail);
        // The list view's accessible interface must offer a table interface, or the table checks
        // below could not run.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(frame.GetListView());
        QVERIFY(list && list->tableInterface());
        QAccessibleTableInterface* table = list->tableInterface();

        frame.GetTreeView()->SelectNode(root);
        // With the root selected the table has 9 rows. Selecting the item raises it to 14, and row
        // 3, column 1 holds the record's title in both cases.
        QCOMPARE(table->rowCount(), 9);
        QCOMPARE(table->cellAt(3, 1)->text(QAccessible::Name), QString("Vault"));
        frame.GetTreeView()->SelectNode(item);
        QCOMPARE(table->rowCount(), 14);
        QCOMPARE(table->cellAt(3, 1)->text(QAccessible::Name), QString("Mail"));
        // Row 5 is the Password field. Its value is read as "hidden" rather than "pa55".
        QCOMPARE(table->cellAt(5, 0)->text(QAccessible::Name), QString("Password"));
        QCOMPARE(table->cellAt(5, 1)->text(QAccessible::Name), QString("hidden"));
        QCOMPARE(list->text(QAccessible::Name), QString("Field list"));
    }

    // Coming back to the window is when a change another program made to the open file is
    // offered for reloading.
    void activatingTheWindowOffersToReloadAChangedFile() {
        // The first activation with an unchanged file asks nothing. After the file is rewritten on
        // disk, the next activation asks exactly once about reloading.
        QTemporaryDir dir;
        const QString path = dir.filePath("open.qlk");
        PasswordDocument document;
        // The file is opened before the frame is built, so the frame starts on an open document.
        testing::OpenEmptyFile(document, path);
        CMainFrame frame(document);
        auto scripted = std::make_unique<testing::ScriptedPrompts>();
        testing::ScriptedPrompts* prompts = scripted.get();
        frame.SetPrompts(std::move(scripted));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&frame, &activate);
        QVERIFY(prompts->log.isEmpty());

        // A separate tree written over the same path stands for another program changing the file.
        RecordTree other;
        InsertNode(other, nullptr, testing::Node("Theirs", NodeKind::Root));
        WritePasswordFile(QFile::encodeName(path).toStdString(), other,
                          FileSettings::NewFile("secret", "", ""));
        QApplication::sendEvent(&frame, &activate);  // declined
        // Counts the log lines that contain "Reload". Exactly one shows that a single activation
        // asks once.
        QCOMPARE(prompts->log.filter("Reload").size(), 1);
    }

    // FileCaptionFor keeps the part after the last "\" or "/" and appends three spaces. An empty
    // path gives "Untitled   ", and "- Quillock" is cut out of the name, so "Work - Quillock.qlk"
    // becomes "Work .qlk   ".
    void fileCaptionFormula() {
        const QList<QPair<QString, QString>> cases{
            {"C:\\data\\My Safe.qlk", "My Safe.qlk   "},
            {"/home/ann/My Safe.qlk", "My Safe.qlk   "},
            {"/home/ann/Work - Quillock.qlk", "Work .qlk   "},
            {"plain.qlk", "plain.qlk   "},
            {"", "Untitled   "},
        };
        for (const auto& [path, caption] : cases)
            QCOMPARE(FileCaptionFor(path), caption);
        PasswordDocument document;
        CMainFrame frame(document);
        // Renaming the document updates the caption bar with no call on the frame.
        document.Rename("/home/ann/My Safe.qlk");
        QCOMPARE(frame.GetCaptionBar()->FileCaption(), QString("My Safe.qlk   "));
    }
};

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
