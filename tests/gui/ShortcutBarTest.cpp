// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QTest>

#include "frame/COutlookView.h"
#include "widgets/CGuiFolder.h"
#include "widgets/CGuiFolderHeader.h"
#include "widgets/CGuiOutLook.h"
#include "widgets/CGuiToolButton.h"

using namespace quillock;

// Each slot builds its own COutlookView or page, so no state carries over between tests.
class ShortcutBarTest : public QObject {
    Q_OBJECT
  private slots:
    void foldersHoldTheirButtons_data();
    void foldersHoldTheirButtons();
    void firstFolderIsOpenAtStartAndHeadersSwitch();
    void missingPicturesLeaveTheCaption();
};

// One row per folder, in folder order: its index, caption, button captions, the command each
// button sends and each button's image index; image indexes run on from 0 to 19 across the six
// folders.
void ShortcutBarTest::foldersHoldTheirButtons_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QList<int>>("images");

    QTest::newRow("Quillock") << 0 << "Quillock"
                              << QStringList{"New File",     "New Template", "Load From Template",
                                             "Open File",    "Save File",    "Save As Template",
                                             "Edit Template"}
                              << QList<int>{57600, 32805, 32801, 57601, 32795, 32803, 32802}
                              << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("Export") << 1 << "Export" << QStringList{"Export To Excel"} << QList<int>{32818}
                            << QList<int>{7};
    QTest::newRow("Import") << 2 << "Import"
                            << QStringList{"Quillock Files", "Comma Seperated Files",
                                           "Tab Delimited Files"}
                            << QList<int>{32815, 32816, 32817} << QList<int>{8, 9, 10};
    // The doubled ampersand is kept in the expected caption, because caption() returns it that
    // way.
    QTest::newRow("File Settings")
        << 3 << "File Settings"
        << QStringList{"Edit Custom Fields", "Color Settings", "Change Password",
                       "Change Hint Q && A"}
        << QList<int>{32785, 32786, 32787, 32788} << QList<int>{11, 12, 13, 14};
    QTest::newRow("Tools") << 4 << "Tools"
                           << QStringList{"Password Generator", "Font", "Application Preferences"}
                           << QList<int>{32819, 32779, 32822} << QList<int>{15, 16, 17};
    QTest::newRow("Appearance") << 5 << "Appearance" << QStringList{"Office XP", "Office 2003"}
                                << QList<int>{32820, 32821} << QList<int>{18, 19};
}

void ShortcutBarTest::foldersHoldTheirButtons() {
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    QFETCH(QList<int>, commands);
    QFETCH(QList<int>, images);

    COutlookView view;
    // A fixed size and show() let the folders and buttons be laid out, which gives the isVisible()
    // checks below their meaning.
    view.resize(200, 700);
    view.show();
    QCOMPARE(view.folder()->FolderCount(), 6);
    QCOMPARE(view.folder()->FolderCaption(index), caption);
    // SelectFolder returns true for a valid index and opens that folder's page; its buttons must
    // then be visible.
    QVERIFY(view.folder()->SelectFolder(index));

    CGuiOutLook* page = view.page(index);
    QVERIFY(page != nullptr);
    QCOMPARE(page->items().size(), buttons.size());
    // The spy is set up before the clicks, so it records the signals in click order.
    QSignalSpy sent(&view, &COutlookView::commandTriggered);
    for (int i = 0; i < buttons.size(); ++i) {
        const CGuiOutLook::Item& item = page->items()[i];
        QCOMPARE(item.button->caption(), buttons[i]);
        // The shortcut buttons carry no tooltip.
        QCOMPARE(item.button->toolTip(), QString());
        QCOMPARE(item.command, commands[i]);
        QCOMPARE(item.image, images[i]);
        QVERIFY(item.button->isVisible());
        // The focus policy is a set of flags, so the check uses a mask rather than equality.
        QVERIFY(item.button->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(item.button, Qt::LeftButton);
    }
    QList<int> sentCommands;
    // Each recorded signal's first argument is the command id; the list must equal the row's
    // commands in order, so every click sends exactly one signal.
    for (const QList<QVariant>& signal : sent) {
        sentCommands.append(signal.at(0).toInt());
    }
    QCOMPARE(sentCommands, commands);
}

void ShortcutBarTest::firstFolderIsOpenAtStartAndHeadersSwitch() {
    COutlookView view;
    view.resize(200, 700);
    view.show();
    CGuiFolder* folder = view.folder();
    // Lists the indexes of the visible pages; the checks below expect exactly one open at a time.
    auto openPages = [&] {
        QList<int> open;
        for (int i = 0; i < folder->FolderCount(); ++i) {
            if (view.page(i)->isVisible()) {
                open.append(i);
            }
        }
        return open;
    };
    QCOMPARE(folder->CurrentFolder(), 0);
    QCOMPARE(openPages(), QList<int>{0});

    // A click on header 3 switches to that folder and hides page 0.
    QTest::mouseClick(folder->FolderHeader(3), Qt::LeftButton);
    QCOMPARE(folder->CurrentFolder(), 3);
    QCOMPARE(openPages(), QList<int>{3});
    // Folders before the open one are stacked above it, later ones below.
    QVERIFY(folder->FolderHeader(3)->y() < view.page(3)->mapTo(folder, QPoint()).y());
    // Header 4 lies below the top of page 3, so the open page sits between headers 3 and 4.
    QVERIFY(folder->FolderHeader(4)->y() > view.page(3)->mapTo(folder, QPoint()).y());

    // Index 6 is one past the last folder: SelectFolder refuses it and folder 3 stays open.
    QVERIFY(!folder->SelectFolder(6));
    QCOMPARE(folder->CurrentFolder(), 3);
}

void ShortcutBarTest::missingPicturesLeaveTheCaption() {
    CGuiOutLook page;
    // The image list is empty, so image index 25 in AddItem refers to no picture.
    page.SetImageList({});
    CGuiToolButton* button = page.AddItem(32819, "Password Generator", 25, QString());
    page.resize(180, 200);
    // The button gets a null image and keeps only its caption.
    QVERIFY(button->image().isNull());
    // Painting a page with no pictures still produces an image.
    QVERIFY(!page.grab().isNull());
    QSignalSpy sent(&page, &CGuiOutLook::commandTriggered);
    // A programmatic click sends the command id given to AddItem exactly once.
    button->click();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toInt(), 32819);
}

QTEST_MAIN(ShortcutBarTest)
#include "ShortcutBarTest.moc"
