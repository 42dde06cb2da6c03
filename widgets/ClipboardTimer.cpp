// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ClipboardTimer.h"

namespace quillock {

QtClipboardTimer::QtClipboardTimer() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Taken out first: the call may start the timer again.
        auto expired = std::move(m_expired);
        m_expired = nullptr;
        if (expired)
            expired();
    });
}

void QtClipboardTimer::Start(std::chrono::milliseconds delay, std::function<void()> expired) {
    m_expired = std::move(expired);
    m_timer.start(delay);
}

void QtClipboardTimer::Stop() {
    m_timer.stop();
    m_expired = nullptr;
}

}  // namespace quillock
