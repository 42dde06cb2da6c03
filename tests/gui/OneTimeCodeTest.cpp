// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/CommandIds.h"
#include "dialogs/COneTimeCodeDlg.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"
#include "store/TreeOperations.h"
#include "support/DialogTestSupport.h"
#include "support/DocumentTestSupport.h"
#include "support/OpenFileWindow.h"
#include "views/CPasswordListView.h"
#include "views/CPasswordTreeView.h"
#include "views/FieldRows.h"
#include "widgets/ClipboardService.h"

using namespace quillock;
using namespace quillock::testing;

namespace {

// RFC 6238's SHA-1 seed; a day-long step keeps the code still for the length of a test.
constexpr const char* kSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
const std::string kDailyAddress =
    std::string("otpauth://totp/Site?secret=") + kSecret + "&period=86400";
// Rows of an item: the fields, Icon at 13, the code after it.
constexpr int kSecondCustomRow = FieldRows::kTitleRow + 7;
constexpr int kCodeRow = FieldRows::kItemRowCount;

// The active window on an open file: Root > Web (custom fields "PIN", "TOTP") > Site, whose
// TOTP field holds the daily address, and Plain beside it with no code.
struct Window : OpenFileWindow {
    TreeNode* web = nullptr;
    TreeNode* site = nullptr;
    TreeNode* plain = nullptr;

    Window() {
        PasswordNode category = Node("Web", NodeKind::Category);
        category.customFields = {"PIN", "TOTP", "", ""};
        web = InsertNode(document.Session(), root, category);
        PasswordNode item = Node("Site", NodeKind::Item);
        item.password = "pw";
        item.customFields[1] = kDailyAddress;
        site = InsertNode(document.Session(), web, item);
        plain = InsertNode(document.Session(), web, Node("Plain", NodeKind::Item));
        frame.GetTreeView()->SelectNode(site);
        frame.resize(1000, 700);
        frame.show();
        QApplication::setActiveWindow(&frame);
        QGuiApplication::clipboard()->setText("before");
    }

    CPasswordListView* List() const { return frame.GetListView(); }
    static std::string CodeNow() {
        return TotpSettings::FromUri(kDailyAddress).CodeAt(std::time(nullptr));
    }
};

}  // namespace

class OneTimeCodeTest : public QObject {
    Q_OBJECT
  private slots:
    void theListShowsTheCodeAndItsSecondsAndHidesTheSecret() {
        Window w;
        FieldListModel* model = w.List()->Model();
        std::time_t now = 59;
        model->SetClock([&] { return now; });
        QCOMPARE(model->OneTimeCodeRow(), kCodeRow);
        QCOMPARE(w.List()->RowCount(), kCodeRow + 1);
        QCOMPARE(w.List()->RowName(kCodeRow), QString("One-time code"));
        const TotpSettings daily = TotpSettings::FromUri(kDailyAddress);
        QCOMPARE(w.List()->RowText(kCodeRow),
                 QString::fromStdString(daily.CodeAt(59)) + "   (86341 s left)");
        now = 86400;
        model->RefreshOneTimeCode();
        QCOMPARE(w.List()->RowText(kCodeRow),
                 QString::fromStdString(daily.CodeAt(86400)) + "   (86400 s left)");
        // The field holding the secret is masked like a password until values are shown.
        QCOMPARE(w.List()->RowName(kSecondCustomRow), QString("TOTP"));
        QCOMPARE(w.List()->RowText(kSecondCustomRow), QString("********"));
        model->ToggleValues();
        QCOMPARE(w.List()->RowText(kSecondCustomRow), QString::fromStdString(kDailyAddress));
        model->ToggleValues();

        // The row is shown, not edited; an item without a code has no such row.
        QTest::mouseClick(w.List()->viewport(), Qt::LeftButton, {},
                          w.List()->CellRect(kCodeRow, 1).center());
        QVERIFY(w.List()->InPlaceEdit() == nullptr);
        w.frame.GetTreeView()->SelectNode(w.plain);
        QCOMPARE(w.List()->Model()->OneTimeCodeRow(), -1);
        QCOMPARE(w.List()->RowCount(), FieldRows::kItemRowCount);
    }

    void ctrlTInTheListCopiesTheCodeAsASecret() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.frame));
        w.List()->setFocus();
        QTest::keyClick(w.List(), Qt::Key_T, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QString::fromStdString(Window::CodeNow()));
        QCOMPARE(copied->data(ClipboardService::kSecretHintFormat), QByteArray("secret"));

        // From the item's menu command too; an item without a code says so.
        QGuiApplication::clipboard()->setText("before");
        w.frame.OnCommand(cmd::ID_COPY_ONE_TIME_CODE);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(Window::CodeNow()));
        auto prompts = std::make_unique<ScriptedPrompts>();
        ScriptedPrompts* log = prompts.get();
        w.frame.SetPrompts(std::move(prompts));
        w.frame.GetTreeView()->SelectNode(w.plain);
        QGuiApplication::clipboard()->setText("before");
        w.frame.OnCommand(cmd::ID_COPY_ONE_TIME_CODE);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(log->log, QStringList{"info: This item has no one-time code. Use \"Set Up "
                                       "One-Time Code...\" to add one."});
    }

    void setUpWritesTheAddressWhereTheItemKeepsIt() {
        Window w;
        auto prompts = std::make_unique<ScriptedPrompts>();
        ScriptedPrompts* log = prompts.get();
        w.frame.SetPrompts(std::move(prompts));
        // Plain's category names a TOTP field: the address goes there, in full form.
        w.frame.GetTreeView()->SelectNode(w.plain);
        ModalDriver driver;
        driver.WhenOpen<COneTimeCodeDlg>([](COneTimeCodeDlg* dialog) {
            LineEditOf(dialog, "address")->setText("not base32!");
            Click(dialog, "ok");  // refused: the dialog stays
            QVERIFY(dialog->isVisible());
            LineEditOf(dialog, "address")->setText("jbsw y3dp ehpk 3pxp");
            Click(dialog, "ok");
        });
        w.frame.OnCommand(cmd::ID_SET_UP_ONE_TIME_CODE);
        QVERIFY(!driver.stuck);
        QCOMPARE(log->log.size(), 1);
        QVERIFY2(log->log[0].startsWith("info: The one-time code secret is not base32"),
                 qPrintable(log->log[0]));
        QCOMPARE(w.plain->record().customFields[1],
                 std::string("otpauth://totp/Plain?secret=JBSWY3DPEHPK3PXP&algorithm=SHA1&digits=6"
                             "&period=30"));
        QCOMPARE(w.List()->Model()->OneTimeCodeRow(), kCodeRow);

        // An item at the top level has no category to name a field: its notes take it.
        PasswordNode loose = Node("Loose", NodeKind::Item);
        loose.notes = "keep this";
        TreeNode* top = InsertNode(w.document.Session(), nullptr, loose);
        w.frame.GetTreeView()->SelectNode(top);
        driver.WhenOpen<COneTimeCodeDlg>([](COneTimeCodeDlg* dialog) {
            LineEditOf(dialog, "address")->setText(QString::fromStdString(kDailyAddress));
            Click(dialog, "ok");
        });
        w.frame.OnCommand(cmd::ID_SET_UP_ONE_TIME_CODE);
        QCOMPARE(top->record().notes,
                 "keep this\r\notpauth://totp/Site?secret=" + std::string(kSecret) +
                     "&algorithm=SHA1&digits=6&period=86400");
        QVERIFY(TotpField::Find(*top).has_value());
    }
};

QTEST_MAIN(OneTimeCodeTest)
#include "OneTimeCodeTest.moc"
