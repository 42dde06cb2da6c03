// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A clipboard timer the test fires by hand, so no test waits for the clear delay.

#include <chrono>
#include <functional>
#include <optional>

#include "widgets/ClipboardTimer.h"

namespace quillock::testing {

class ManualClipboardTimer : public ClipboardTimer {
  public:
    void Start(std::chrono::milliseconds delay, std::function<void()> expired) override {
        m_delay = delay;
        m_expired = std::move(expired);
    }
    void Stop() override {
        m_delay.reset();
        m_expired = nullptr;
    }

    // The delay the pending call was started with; empty when nothing is pending.
    std::optional<std::chrono::milliseconds> pending() const { return m_delay; }

    // The delay is over now.
    void Fire() {
        auto expired = std::move(m_expired);
        Stop();
        if (expired)
            expired();
    }

  private:
    std::optional<std::chrono::milliseconds> m_delay;
    std::function<void()> m_expired;
};

}  // namespace quillock::testing
