// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <limits>
#include <memory>

#include "support/ManualClipboardTimer.h"
#include "widgets/ClipboardService.h"
#include "widgets/ClipboardTimer.h"

using namespace quillock;
using namespace quillock::testing;
using namespace std::chrono_literals;

namespace {

// This is the application-wide clipboard.
QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

// Only the Clipboard mode is read; the X11 selection is not.
QString ClipboardText() {
    return Clipboard()->text(QClipboard::Clipboard);
}

// A service over a timer the test fires; the timer stays reachable through `timer`.
struct Service {
    // The service takes ownership of the timer through the next member. The raw pointer is usable
    // only while `service` exists, and members are set up in this order.
    ManualClipboardTimer* timer = new ManualClipboardTimer;
    std::unique_ptr<ClipboardService> service =
        std::make_unique<ClipboardService>(std::unique_ptr<ClipboardTimer>(timer));
};

}  // namespace

class ClipboardServiceTest : public QObject {
    Q_OBJECT
  private slots:
    // Every test starts with the known text "before" on the clipboard.
    void init() { Clipboard()->setText(QStringLiteral("before"), QClipboard::Clipboard); }

    void copyMarksTheTextAsSecret() {
        Service s;
        s.service->Copy(QStringLiteral("tR7#kq9!"));
        const QMimeData* data = Clipboard()->mimeData(QClipboard::Clipboard);
        QVERIFY(data != nullptr);
        QCOMPARE(data->text(), QStringLiteral("tR7#kq9!"));
        // This MIME entry is the hint clipboard managers use to skip storing secrets.
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        // Without SetClearDelay the clear is scheduled after 10 seconds.
        QCOMPARE(s.timer->pending(), std::optional(10000ms));

        // Nothing to copy leaves the clipboard and the pending clear as they were.
        s.service->Copy(QString());
        QCOMPARE(ClipboardText(), QStringLiteral("tR7#kq9!"));
        QCOMPARE(s.timer->pending(), std::optional(10000ms));
    }

    void delayOverClearsOnlyWhatWasCopied_data() {
        QTest::addColumn<QString>("meanwhile");  // what the user put on the clipboard
        QTest::addColumn<bool>("emptied");
        QTest::newRow("untouched") << QString() << true;
        QTest::newRow("something else copied") << QStringLiteral("my notes") << false;
        QTest::newRow("a longer text starting alike") << QStringLiteral("tR7#kq9!x") << false;
        QTest::newRow("the same text copied again") << QStringLiteral("tR7#kq9!") << true;
    }
    void delayOverClearsOnlyWhatWasCopied() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, emptied);
        Service s;
        QSignalSpy cleared(s.service.get(), &ClipboardService::cleared);
        s.service->Copy(QStringLiteral("tR7#kq9!"));
        // A non-empty row copies something else over the secret before the delay ends.
        if (!meanwhile.isEmpty())
            Clipboard()->setText(meanwhile, QClipboard::Clipboard);
        QVERIFY(s.service->isClearPending());

        // Firing the manual timer acts as if the delay had elapsed.
        s.timer->Fire();
        // Only text equal to the copied secret is cleared. A longer text that starts the same is
        // kept, and so is the cleared signal count of zero.
        QCOMPARE(ClipboardText(), emptied ? QString() : meanwhile);
        QCOMPARE(cleared.count(), emptied ? 1 : 0);
        QVERIFY(!s.service->isClearPending());
    }

    void aNewCopyRestartsTheDelay() {
        Service s;
        QSignalSpy cleared(s.service.get(), &ClipboardService::cleared);
        s.service->Copy(QStringLiteral("first"));
        s.service->Copy(QStringLiteral("second"));
        s.timer->Fire();
        QCOMPARE(ClipboardText(), QString());
        QCOMPARE(cleared.count(), 1);
        // The second Copy replaced the first pending clear instead of adding another.
        s.timer->Fire();  // no second clear is left over from the first copy
        QCOMPARE(cleared.count(), 1);
    }

    void delayZeroNeverClears() {
        Service s;
        s.service->SetClearDelay(0s);
        s.service->Copy(QStringLiteral("keep me"));
        QVERIFY(!s.timer->pending());
        QVERIFY(!s.service->isClearPending());
        // With no clear pending, destroying the service leaves the clipboard alone.
        s.service.reset();
        QCOMPARE(ClipboardText(), QStringLiteral("keep me"));

        // A negative delay is no delay either.
        Service negative;
        negative.service->SetClearDelay(-5s);
        // A negative delay is stored as zero.
        QCOMPARE(negative.service->clearDelay(), 0s);
    }

    void delaysBeyondATimerWaitAsLongAsOneCan() {
        Service s;
        // A year is about 3.15e10 ms, far beyond the int range of 2,147,483,647 ms (about 24.8
        // days), so the timer is started with the int maximum.
        s.service->SetClearDelay(std::chrono::hours(24 * 365));
        s.service->Copy(QStringLiteral("x"));
        QCOMPARE(s.timer->pending(),
                 std::optional(std::chrono::milliseconds(std::numeric_limits<int>::max())));
    }

    void aPendingSecretDoesNotOutliveTheService_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("left");
        QTest::newRow("still ours") << QString() << QString();
        QTest::newRow("user copied") << QStringLiteral("mine") << QStringLiteral("mine");
    }
    void aPendingSecretDoesNotOutliveTheService() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, left);
        Service s;
        s.service->Copy(QStringLiteral("tR7#kq9!"));
        if (!meanwhile.isEmpty())
            Clipboard()->setText(meanwhile, QClipboard::Clipboard);
        // Destroying the service while a clear is pending clears the clipboard only if it still
        // holds the copied secret.
        s.service.reset();
        QCOMPARE(ClipboardText(), left);
    }

    void qtTimerCallsBackOnceUnlessStopped() {
        QtClipboardTimer timer;
        int calls = 0;
        // A zero delay still calls back through the event loop, which QTRY_COMPARE keeps running
        // until the count is 1.
        timer.Start(0ms, [&calls] { ++calls; });
        QTRY_COMPARE(calls, 1);
        // A second Start followed by Stop, before any events are processed, means the new callback
        // never runs.
        timer.Start(0ms, [&calls] { calls += 10; });
        timer.Stop();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }
};

// QTEST_MAIN creates the application object that the clipboard calls need.
QTEST_MAIN(ClipboardServiceTest)
#include "ClipboardServiceTest.moc"
