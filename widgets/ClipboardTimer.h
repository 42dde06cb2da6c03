// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace quillock {

// Calls back once after a delay. The clipboard service waits on one of these before it clears
// what it copied; the program uses QtClipboardTimer, tests a timer they fire by hand.
class ClipboardTimer {
  public:
    virtual ~ClipboardTimer() = default;

    // Calls `expired` once, `delay` from now, in place of any call still pending.
    virtual void Start(std::chrono::milliseconds delay, std::function<void()> expired) = 0;
    // Drops the pending call, if any.
    virtual void Stop() = 0;
};

// The real thing: a single-shot QTimer on the user-interface thread.
class QtClipboardTimer : public ClipboardTimer {
  public:
    QtClipboardTimer();

    void Start(std::chrono::milliseconds delay, std::function<void()> expired) override;
    void Stop() override;

  private:
    QTimer m_timer;
    std::function<void()> m_expired;
};

}  // namespace quillock
