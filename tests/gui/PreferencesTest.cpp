// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "dialogs/CColorSettingsDlg.h"
#include "dialogs/CPreferencesDlg.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/PreferenceCommands.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"
#include "support/OpenFileWindow.h"
#include "views/CInPlaceEdit.h"
#include "views/CNotesView.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"
#include "views/PasswordTreeModel.h"
#include "widgets/CColorSwatch.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// An open file Root { Mail { m1 }, r1 } whose panes have fonts of their own; the font profile
// lives at `fontPath` (by default a fresh file in the test's folder).
struct Window : OpenFileWindow {
    // Set in the constructor to nodes of the document's session; the tests select them or compare
    // selections with them.
    TreeNode* mail = nullptr;
    TreeNode* m1 = nullptr;
    TreeNode* r1 = nullptr;

    Window() {
        // The category's first custom field name, "Server", is what
        // editCustomFieldsOpensTheCategorysFirstName expects to see in the editor.
        PasswordNode category = Node("Mail", NodeKind::Category);
        category.customFields[0] = "Server";
        mail = InsertNode(document.Session(), root, category);
        m1 = InsertNode(document.Session(), mail, Node("m1", NodeKind::Item));
        r1 = InsertNode(document.Session(), root, Node("r1", NodeKind::Item));
        // Selecting the root and refreshing the command UI puts the window in a known state with
        // its actions enabled as that selection allows.
        frame.GetTreeView()->SelectNode(root);
        frame.UpdateCommandUI();
    }

    QString FilePath() const { return dir.filePath("open.qlk"); }

    // Reads the colour the tree model hands out for painting the node: the brush of its
    // ForegroundRole at the node's index.
    QColor Foreground(const TreeNode* node) const {
        const PasswordTreeModel* model = frame.GetTreeView()->TreeModel();
        return model->IndexFromNode(node).data(Qt::ForegroundRole).value<QBrush>().color();
    }
    // First root, its first child and that child's first child: here Root, Mail and m1, one node
    // of each kind in the same order as FileColours, so the two lists can be compared entry by
    // entry.
    QList<QColor> TreeColours() const {
        return {Foreground(document.Tree().FirstRoot()),
                Foreground(document.Tree().FirstRoot()->child(0)),
                Foreground(document.Tree().FirstRoot()->child(0)->child(0))};
    }
    // The colours as stored in the file settings, in the order root, category, item.
    QList<ColorRef> FileColours() const {
        const FileSettings& s = document.Settings();
        return {s.rootColour, s.categoryColour, s.itemColour};
    }
};

CColorSwatch* Swatch(QWidget* dialog, const char* name) {
    auto* swatch = dialog->findChild<CColorSwatch*>(name);
    // qFatal stops the whole test run at once rather than letting a missing swatch turn into a
    // null dereference at the call site.
    if (swatch == nullptr)
        qFatal("no swatch named %s", name);
    return swatch;
}

// The preference commands alone, without a window: panes that show fonts of their own, the
// font profile at `FontPath()` (by default a fresh file in the test's folder).
struct Handlers : OpenFileHandlers {
    // Built after the OpenFileHandlers base, so the document, settings, prompts and panes it
    // refers to already exist.
    PreferenceCommands preferences{{document, Settings(), prompts, panes}};

    // The font file name is relative to the test's folder;
    // anUnwritableProfileKeepsTheFontsForTheRun passes "blocker/BVQuillock.ini" so that the
    // profile lies below a path the test then fills with a plain file.
    explicit Handlers(const QString& fontFile = "BVQuillock.ini")
        : OpenFileHandlers("Root", fontFile) {
        preferences.Register(router);
        // Three different faces and sizes (11, 12, 13) let each chooser's offered font and each
        // stored font be told apart from the others.
        panes.SetFonts(LogFontFromFont(QFont("Tree Face", 11)),
                       LogFontFromFont(QFont("List Face", 12)),
                       LogFontFromFont(QFont("Notes Face", 13)));
    }

    // Always the default file name, whatever name the constructor was given.
    QString FontPath() const { return dir.filePath("BVQuillock.ini"); }
    QList<QByteArray> StoredFonts() const {
        // A fresh AppSettings rereads the profile from disk, so the comparison covers what was
        // written, not what the running settings keep in memory.
        AppSettings reread(dir.filePath("Quillock.conf"), FontPath());
        return {LogFontToBytes(reread.ReadFontSetting(setting::kTreeViewFont)),
                LogFontToBytes(reread.ReadFontSetting(setting::kListViewFont)),
                LogFontToBytes(reread.ReadFontSetting(setting::kNotesViewFont))};
    }
    // The pane fonts as bytes, in tree, list, notes order, comparable with StoredFonts.
    QList<QByteArray> PaneFonts() const {
        return {LogFontToBytes(panes.fonts[0]), LogFontToBytes(panes.fonts[1]),
                LogFontToBytes(panes.fonts[2])};
    }
};

}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

  private slots:
    // A first run has no records: the choosers open at the panes' fonts, and OK without a
    // change stores exactly those.
    void firstRunOkStoresThePanesFonts() {
        Handlers w;
        const QList<QByteArray> before = w.PaneFonts();
        ModalDriver driver;
        driver.WhenOpen<CPreferencesDlg>([](CPreferencesDlg* d) {
            Click(d, "treeFont");
            Click(d, "listFont");
            Click(d, "notesFont");  // each chooser is cancelled
            ClickOk(d);
        });
        w.Run(ID_FONT_PREFERENCE);
        QVERIFY(!driver.stuck);
        // One offer per chooser opened, recorded in the order of the clicks: tree, list, notes.
        QCOMPARE(w.prompts.fontsOffered.size(), 3);
        QCOMPARE(w.prompts.fontsOffered[0].family(), QString("Tree Face"));
        QCOMPARE(w.prompts.fontsOffered[1].family(), QString("List Face"));
        QCOMPARE(w.prompts.fontsOffered[2].family(), QString("Notes Face"));
        // OK with nothing chosen still writes the profile, holding exactly the fonts the panes
        // had.
        QCOMPARE(w.StoredFonts(), before);
        QCOMPARE(w.PaneFonts(), before);
        QVERIFY(w.prompts.log.isEmpty());
    }

    void aChosenFontIsStoredWithTheOthersAndShownAtOnce() {
        Handlers w;
        const QList<QByteArray> before = w.PaneFonts();
        // The one queued font answers the only chooser opened, the notes one.
        w.prompts.fonts << QFont("Chosen Face", 15);
        ModalDriver driver;
        driver.WhenOpen<CPreferencesDlg>([](CPreferencesDlg* d) {
            Click(d, "notesFont");
            ClickOk(d);
        });
        w.Run(ID_FONT_PREFERENCE);
        QCOMPARE(FontFromLogFont(w.panes.fonts[2], QFont()).family(), QString("Chosen Face"));
        QCOMPARE(FontFromLogFont(w.panes.fonts[2], QFont()).pointSize(), 15);
        const QList<QByteArray> stored = w.StoredFonts();
        // The fonts not chosen are stored unchanged next to the new one.
        QCOMPARE(stored[0], before[0]);
        QCOMPARE(stored[1], before[1]);
        QCOMPARE(stored[2], LogFontToBytes(LogFontFromFont(QFont("Chosen Face", 15))));
        // The chosen face ends up as the plain face name of the notes pane's font record.
        QCOMPARE(w.panes.fonts[2].lfFaceName, "Chosen Face");
    }

    void cancelStoresAndShowsNothing() {
        Handlers w;
        const QList<QByteArray> before = w.PaneFonts();
        w.prompts.fonts << QFont("Chosen Face", 15);
        ModalDriver driver;
        driver.WhenOpen<CPreferencesDlg>([](CPreferencesDlg* d) {
            Click(d, "treeFont");
            ClickCancel(d);
        });
        w.Run(ID_FONT_PREFERENCE);
        // Cancel writes no profile at all, not even one holding the old fonts.
        QVERIFY(!QFile::exists(w.FontPath()));
        QCOMPARE(w.PaneFonts(), before);
    }

    // The profile cannot be written (its folder is a file): the fonts still apply for this run
    // and one message says so.
    void anUnwritableProfileKeepsTheFontsForTheRun() {
        Handlers w("blocker/BVQuillock.ini");
        // A plain file named "blocker" takes the place of the folder the profile needs, so writing
        // the profile fails.
        QFile blocker(w.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.prompts.fonts << QFont("Chosen Face", 15);
        ModalDriver driver;
        driver.WhenOpen<CPreferencesDlg>([](CPreferencesDlg* d) {
            Click(d, "listFont");
            ClickOk(d);
        });
        w.Run(ID_FONT_PREFERENCE);
        QCOMPARE(FontFromLogFont(w.panes.fonts[1], QFont()).family(), QString("Chosen Face"));
        // Exactly one message, although the write failed.
        QCOMPARE(w.prompts.log.size(), 1);
        QVERIFY(w.prompts.log[0].startsWith("info: The fonts could not be saved"));
    }

    void enablingOfTheFileSettings() {
        Handlers w;
        for (int id : {ID_COLOR_SETTINGS, ID_EDIT_CUSTOM_FIELDS})
            QVERIFY(w.router.IsEnabled(id));
        QVERIFY(w.router.IsEnabled(ID_FONT_PREFERENCE));
        // Closing the file disables the commands that edit the file's own settings; the font
        // preference belongs to the program, not to the file, and stays enabled.
        w.document.Close();
        for (int id : {ID_COLOR_SETTINGS, ID_EDIT_CUSTOM_FIELDS})
            QVERIFY(!w.router.IsEnabled(id));
        QVERIFY(w.router.IsEnabled(ID_FONT_PREFERENCE));
    }

    // Cancel changes nothing; OK shows the new colours in the tree at once, and they are saved
    // with the file and come back when it is opened again.
    void newColoursShowAtOnceAndComeBackFromTheFile() {
        Window w;
        const QList<ColorRef> start = w.FileColours();
        // Counts emissions of settingsChanged; the cancelled run must leave it at zero.
        QSignalSpy settingsChanged(&w.document, &PasswordDocument::settingsChanged);
        // The click on the root swatch takes this colour, yet Cancel must drop it: the file
        // colours and the signal count stay as they were.
        w.prompts.colours << QColor(1, 2, 3);
        ModalDriver cancelling;
        cancelling.WhenOpen<CColorSettingsDlg>([](CColorSettingsDlg* d) {
            QTest::mouseClick(Swatch(d, "rootColour"), Qt::LeftButton);
            ClickCancel(d);
        });
        w.frame.OnCommand(ID_COLOR_SETTINGS);
        QCOMPARE(w.FileColours(), start);
        QCOMPARE(settingsChanged.size(), 0);

        // dataChanged on the tree model shows that the tree was told to repaint after OK.
        QSignalSpy repaint(w.frame.GetTreeView()->TreeModel(), &QAbstractItemModel::dataChanged);
        // The three colours are taken in the order of the swatch activations below: root,
        // category, item; the category swatch is worked by the Space key, the others by the mouse.
        w.prompts.colours << QColor(0x12, 0x34, 0x56) << QColor(0, 128, 0) << QColor(200, 0, 200);
        QList<QColor> offered;
        ModalDriver driver;
        driver.WhenOpen<CColorSettingsDlg>([&offered](CColorSettingsDlg* d) {
            for (const char* name : {"rootColour", "categoryColour", "itemColour"})
                offered << Swatch(d, name)->Colour();
            QTest::mouseClick(Swatch(d, "rootColour"), Qt::LeftButton);
            QTest::keyClick(Swatch(d, "categoryColour"), Qt::Key_Space);
            QTest::mouseClick(Swatch(d, "itemColour"), Qt::LeftButton);
            ClickOk(d);
        });
        w.frame.OnCommand(ID_COLOR_SETTINGS);
        QVERIFY(!driver.stuck);
        // The swatches open at the file's present colours, here the defaults red, dark blue and
        // black.
        QCOMPARE(offered, (QList<QColor>{Qt::red, QColor(0x17, 0x41, 0x60), Qt::black}));
        const QList<QColor> chosen{QColor(0x12, 0x34, 0x56), QColor(0, 128, 0),
                                   QColor(200, 0, 200)};
        // A ColorRef keeps red in the lowest byte: QColor(0x12, 0x34, 0x56) becomes 0x563412,
        // QColor(0, 128, 0) becomes 0x008000 and QColor(200, 0, 200) becomes 0xC800C8.
        QCOMPARE(w.FileColours(), (QList<ColorRef>{0x563412, 0x008000, 0xC800C8}));
        QVERIFY(!repaint.isEmpty());
        QCOMPARE(w.TreeColours(), chosen);

        w.frame.OnCommand(ID_SAVE_FILE);
        // Closing and opening the file again proves the colours come from the saved file, not from
        // what the window still held.
        w.document.Close();
        w.document.Open(w.FilePath(), {});
        QCOMPARE(w.FileColours(), (QList<ColorRef>{0x563412, 0x008000, 0xC800C8}));
        QCOMPARE(w.TreeColours(), chosen);
    }

    // A new file starts with red, dark blue and black, whatever the file before had.
    void aNewFileStartsRedDarkBlueBlack() {
        Window w;
        // Colours changed in the file open before, to show that Create does not carry them into
        // the new file.
        w.document.EditSettings(
            [](FileSettings& s) { s.rootColour = s.categoryColour = 0x123456; });
        w.document.Create(w.dir.filePath("new.qlk"), "pw", "", "", "New Root");
        // A category under the new root and an item under it, so TreeColours has a root, a
        // category and an item to read.
        InsertNode(w.document.Session(),
                   InsertNode(w.document.Session(), w.document.Tree().FirstRoot(),
                              Node("Cat", NodeKind::Category)),
                   Node("it", NodeKind::Item));
        QCOMPARE(w.TreeColours(),
                 (QList<QColor>{QColor(255, 0, 0), QColor(0x17, 0x41, 0x60), QColor(0, 0, 0)}));
        QList<QColor> offered;
        ModalDriver driver;
        driver.WhenOpen<CColorSettingsDlg>([&offered](CColorSettingsDlg* d) {
            for (const char* name : {"rootColour", "categoryColour", "itemColour"})
                offered << Swatch(d, name)->Colour();
            ClickCancel(d);
        });
        w.frame.OnCommand(ID_COLOR_SETTINGS);
        // The dialog offers exactly the colours the tree paints.
        QCOMPARE(offered, w.TreeColours());
    }

    // From an item the category becomes the selection and its first custom field name opens
    // for editing; an item at the top of a damaged file has no category and nothing happens.
    void editCustomFieldsOpensTheCategorysFirstName() {
        Window w;
        w.frame.resize(1000, 700);
        w.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
        // An item inside the category Mail: the command has to climb to its category.
        w.frame.GetTreeView()->SelectNode(w.m1);
        w.frame.OnCommand(ID_EDIT_CUSTOM_FIELDS);
        CPasswordListView* list = w.frame.GetListView();
        QCOMPARE(w.frame.GetTreeView()->SelectedNode(), w.mail);
        QCOMPARE(list->ShownNode(), w.mail);
        QVERIFY(list->InPlaceEdit() != nullptr);
        QCOMPARE(list->SelectionMark(), FieldRows::EditRowFor(1));
        QCOMPARE(list->InPlaceEdit()->text(), QString("Server"));
        // The editor is closed before the second half, so its check for no editor is not fooled by
        // this one.
        list->EndInPlaceEdit();

        // A null parent puts the item at the top level, outside any root or category, as in a
        // damaged file.
        TreeNode* loose = InsertNode(w.document.Session(), nullptr, Node("loose", NodeKind::Item));
        w.frame.GetTreeView()->SelectNode(loose);
        w.frame.OnCommand(ID_EDIT_CUSTOM_FIELDS);
        // The selection stays on the loose item and no editor opens.
        QCOMPARE(w.frame.GetTreeView()->SelectedNode(), loose);
        QVERIFY(list->InPlaceEdit() == nullptr);
    }
};

QTEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
