// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace quillock {

// The wait cursor over the whole program while something slow runs on the window's thread (a
// workbook written, a sealed file's key derived), put back on every way out.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Restore() {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }

    // The ordinary cursor while the user is asked something in the middle of the slow work (the
    // password of the file being read), the wait cursor again afterwards. Does nothing when no
    // wait cursor is shown.
    class Pause {
      public:
        Pause() {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            m_paused = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            if (m_paused)
                QGuiApplication::restoreOverrideCursor();
        }
        ~Pause() {
            if (m_paused)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        bool m_paused = false;
    };

  private:
    bool m_active = true;
};

}  // namespace quillock
