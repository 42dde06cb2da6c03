// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/DerivationProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "store/SealedFile.h"
#include "widgets/WaitCursor.h"

namespace quillock {
namespace {

// How long a derivation may take before the progress window shows; the standard one takes
// about half a second on a small machine.
constexpr int kShowAfterMs = 400;
constexpr int kPollMs = 20;

}  // namespace

void DerivationProgress::Install(QWidget* parent) {
    SealedFile::SetDerivationRunner([window = QPointer<QWidget>(parent)](
                                        std::function<void()> derive) {
        return Run(window.data(), std::move(derive));
    });
}

bool DerivationProgress::Run(QWidget* parent, std::function<void()> derive) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread([derive, done] {
            derive();
            *done = true;
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the derivation runs here, as in the companion.
        derive();
        return true;
    }
    QProgressDialog progress(QStringLiteral("Unlocking the sealed file's key..."),
                             QStringLiteral("Cancel"), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Quillock"));
    progress.setObjectName(QStringLiteral("derivationProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kShowAfterMs);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // The busy cursor makes way for the progress window's own.
    const WaitCursor::Pause normalCursor;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (*done || progress.wasCanceled())
            loop.quit();
    });
    poll.start(kPollMs);
    // The dialog shows itself once the minimum duration passed, on its own timer.
    progress.setValue(0);
    if (!*done)
        loop.exec();
    return *done && !progress.wasCanceled();
}

}  // namespace quillock
