// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs/CAboutDlg.h"
#include "dialogs/CSelectIconDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/CMainToolBar.h"
#include "store/TreeOperations.h"
#include "support/DocumentTestSupport.h"
#include "views/CPasswordTreeView.h"
#include "widgets/CGuiToolButton.h"
#include "widgets/ImageStrips.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// Drawn for a screen of double density: twice the pixels of the room it takes.
bool IsSharp(const QPixmap& pixmap, QSize room) {
    return pixmap.devicePixelRatio() == 2.0 && pixmap.size() == room * 2;
}

}  // namespace

// The window on a screen with two device pixels to the pixel (the program runs with a scale
// factor of 2): every picture it shows comes from a twin drawn at that density, none is a small
// picture blown up.
class HighDensityTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void windowPicturesAreSharp() {
        QTemporaryDir dir;
        PasswordDocument document;
        CMainFrame frame(document);
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        InsertNode(document.Session(), nullptr, Node("Root", NodeKind::Root));
        frame.show();

        // The caption bar and the shortcut bar.
        const QList<CGuiToolButton*> buttons = frame.findChildren<CGuiToolButton*>();
        QVERIFY(!buttons.isEmpty());
        for (CGuiToolButton* button : buttons) {
            if (!button->image().isNull())
                QVERIFY2(IsSharp(button->image(), button->iconSize()), qPrintable(button->text()));
        }

        const QSize small(pictures::kSmallImageWidth, pictures::kSmallImageWidth);
        for (QAction* action : frame.GetToolBar()->actions()) {
            if (!action->isSeparator())
                QVERIFY2(IsSharp(action->icon().pixmap(small, 2.0), small),
                         qPrintable(action->text()));
        }

        const QModelIndex root = frame.GetTreeView()->model()->index(0, 0);
        QVERIFY(IsSharp(root.data(Qt::DecorationRole).value<QPixmap>(), small));
    }

    void dialogPicturesAreSharp() {
        CSelectIconDlg selectIcon;
        const auto* list = selectIcon.findChild<QListWidget*>("iconList");
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), pictures::kRecordIconCount);
        const QSize large(pictures::kRecordIconLargeWidth, pictures::kRecordIconLargeHeight);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(IsSharp(list->item(i)->icon().pixmap(large, 2.0), large),
                     qPrintable(QString::number(i)));

        CAboutDlg about;
        const auto* picture = about.findChild<QLabel*>("picture");
        QVERIFY(picture != nullptr);
        QVERIFY(IsSharp(picture->pixmap(), QSize(320, 160)));
    }
};

int main(int argc, char** argv) {
    // Set before the application reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDensityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HighDensityTest.moc"
