// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "commands/CommandIds.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CopyCommands.h"
#include "store/TreeOperations.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileHandlers.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"
#include "widgets/ClipboardService.h"

using namespace quillock;
using namespace quillock::cmd;
using namespace quillock::testing;

namespace {

// The active main window with an open file: Root > Mail (a category) > "Web mail" (an item).
struct Window {
    QTemporaryDir dir;
    PasswordDocument document;
    // The frame is declared after the document, so the document exists when the frame is built
    // around it.
    CMainFrame frame{document};
    TreeNode* mail = nullptr;
    TreeNode* item = nullptr;

    Window() {
        // A file has to be open before nodes can be inserted into its session.
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        PasswordNode record;
        record.title = "Root";
        record.kind = NodeKind::Root;
        // The root is inserted with no parent, and the category and the item hang below it.
        TreeNode* root = InsertNode(document.Session(), nullptr, record);
        record.title = "Mail";
        record.kind = NodeKind::Category;
        mail = InsertNode(document.Session(), root, record);
        record.title = "Web mail";
        record.kind = NodeKind::Item;
        record.userName = "ann";
        record.password = "pa55-w0rd";
        // The type "IMAP" is what the list's marked row 8 copies in the tests below.
        record.type = "IMAP";
        item = InsertNode(document.Session(), mail, record);
        // Selecting the item fills the field list with its rows.
        frame.GetTreeView()->SelectNode(item);
        frame.resize(1000, 700);
        frame.show();
        // The frame has to be the active window for the keyboard shortcuts to reach it.
        QApplication::setActiveWindow(&frame);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The known starting text shows when a command copied nothing.
        clipboard->setText("before");
    }

    static const QMimeData* Clipboard() { return QGuiApplication::clipboard()->mimeData(); }
    CPasswordListView* List() const { return frame.GetListView(); }
};

// The copy commands alone on the same records, without a window.
struct Handlers : OpenFileHandlers {
    ClipboardService clipboard;
    // clipboard is declared before copies, and panes comes from the base class, so both exist
    // before CopyCommands is given references to them.
    CopyCommands copies{{clipboard, panes}};
    TreeNode* mail = nullptr;
    TreeNode* item = nullptr;

    Handlers() {
        // Registering puts the copy handlers on the router that Run and IsEnabled use.
        copies.Register(router);
        // root comes from OpenFileHandlers.
        mail = InsertNode(document.Session(), root, Node("Mail", NodeKind::Category));
        PasswordNode record = Node("Web mail", NodeKind::Item);
        record.userName = "ann";
        record.password = "pa55-w0rd";
        record.type = "IMAP";
        item = InsertNode(document.Session(), mail, record);
        QGuiApplication::clipboard()->setText("before");
    }
};

}  // namespace

class CopyCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void keysCopyWholeValuesAsSecretsWhileTheListStaysMasked_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("copied");
        // A mark of -1 means no row is marked. Row 8 holds the Type value, and row 1 has no value,
        // so Ctrl+C falls back to the password there.
        QTest::newRow("Ctrl+B in the tree: user name") << int(Qt::Key_B) << false << -1 << "ann";
        QTest::newRow("Ctrl+C in the tree: password")
            << int(Qt::Key_C) << false << 8 << "pa55-w0rd";
        QTest::newRow("Ctrl+C in the list: the marked row")
            << int(Qt::Key_C) << true << 8 << "IMAP";
        QTest::newRow("Ctrl+C in the list on a blank row: password")
            << int(Qt::Key_C) << true << 1 << "pa55-w0rd";
        QTest::newRow("Ctrl+B in the list: user name whatever the mark")
            << int(Qt::Key_B) << true << 8 << "ann";
    }
    void keysCopyWholeValuesAsSecretsWhileTheListStaysMasked() {
        QFETCH(int, key);
        QFETCH(bool, inList);
        QFETCH(int, mark);
        QFETCH(QString, copied);
        Window w;
        // Key clicks are sent only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        w.List()->SetSelectionMark(mark);
        // The cast gives both branches of the conditional the same pointer type.
        QWidget* pane = inList ? static_cast<QWidget*>(w.List()) : w.frame.GetTreeView();
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(w.Clipboard()->text(), copied);
        QCOMPARE(w.Clipboard()->data(ClipboardService::kSecretHintFormat), QByteArray("secret"));
        // Nothing was shown: the secret rows keep their masks and no editor opened.
        QCOMPARE(w.List()->RowText(FieldRows::kTitleRow + 1), QString("********"));
        QCOMPARE(w.List()->RowText(FieldRows::kTitleRow + 2), QString("********"));
        QVERIFY(w.List()->InPlaceEdit() == nullptr);
    }

    void onlyAnItemCanBeCopiedFrom() {
        Handlers w;
        w.panes.SelectNode(w.mail);
        // Run reports false because both commands are disabled while a category is selected.
        for (int id : {ID_COPY_USER_NAME, ID_COPY_PASSWORD})
            QVERIFY(!w.Run(id));
        // The handler itself copies nothing from a category either.
        w.copies.CopyUserName();
        w.copies.CopyPassword();
        QCOMPARE(Window::Clipboard()->text(), QString("before"));
        // No status message was posted.
        QVERIFY(w.panes.status.isEmpty());
        w.panes.SelectNode(w.item);
        QVERIFY(w.router.IsEnabled(ID_COPY_PASSWORD));
    }

    // The password, or while the field list has the focus on this item the row it marks when
    // that row holds a value; the status bar names what was copied.
    void theMarkedRowOrThePasswordIsCopied_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("status");
        QTest::newRow("user name") << int(ID_COPY_USER_NAME) << -1 << "ann"
                                   << "User Name copied to the clipboard";
        QTest::newRow("password, list not active") << int(ID_COPY_PASSWORD) << -1 << "pa55-w0rd"
                                                   << "Password copied to the clipboard";
        QTest::newRow("the marked row") << int(ID_COPY_PASSWORD) << 8 << "IMAP"
                                        << "Type copied to the clipboard";
        QTest::newRow("a marked row without a value") << int(ID_COPY_PASSWORD) << 1 << "pa55-w0rd"
                                                      << "Password copied to the clipboard";
    }
    void theMarkedRowOrThePasswordIsCopied() {
        QFETCH(int, command);
        QFETCH(int, mark);
        QFETCH(QString, copied);
        QFETCH(QString, status);
        Handlers w;
        w.panes.SelectNode(w.item);
        // The handler treats markedRow as the row marked in the field list.
        w.panes.markedRow = mark;
        QVERIFY(w.Run(command));
        QCOMPARE(Window::Clipboard()->text(), copied);
        QCOMPARE(Window::Clipboard()->data(ClipboardService::kSecretHintFormat),
                 QByteArray("secret"));
        // Exactly one status message names the copied field.
        QCOMPARE(w.panes.status, QStringList{status});
    }

    void theListsMenuCopiesTheClickedRow() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        w.frame.GetTreeView()->setFocus();
        // The zero-delay timer runs once events are processed again, which here happens while the
        // context menu is open. With no popup open it does nothing.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                // The "Copy Value" entry is made active so that Return triggers it.
                if (action->text() == "Copy Value")
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // This is the centre of column 1 in the row below the title, whose value "ann" the menu is
        // expected to copy.
        const QPoint pos = w.List()->CellRect(FieldRows::kTitleRow + 1, 1).center();
        // The event carries the point in viewport coordinates and in global coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                w.List()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(w.List()->viewport(), &event);
        QCOMPARE(w.Clipboard()->text(), QString("ann"));
    }
};

// QTEST_MAIN creates the application object that the window and the clipboard need.
QTEST_MAIN(CopyCommandsTest)
#include "CopyCommandsTest.moc"
