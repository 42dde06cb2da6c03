// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace quillock {

// Tells when the desktop locks the screen or the computer is about to sleep, from the session
// bus (the screen saver's ActiveChanged) and the system bus (logind's PrepareForSleep). A bus
// that is not there leaves its half quiet; nothing is reported as an error.
class ScreenLockListener : public QObject {
    Q_OBJECT
  public:
    explicit ScreenLockListener(QObject* parent = nullptr);
    ~ScreenLockListener() override;

    // Starts or stops listening to the buses.
    void SetListening(bool on);
    bool IsListening() const { return m_listening; }
    // Whether a bus answered when listening started.
    bool HasSessionBus() const { return m_session; }
    bool HasSystemBus() const { return m_system; }

  signals:
    void screenLocked();
    void aboutToSleep();

  private slots:
    void OnScreenSaverActiveChanged(bool active);
    void OnPrepareForSleep(bool start);

  private:
    void Connect();
    void Disconnect();

    bool m_listening = false;
    bool m_session = false;
    bool m_system = false;
};

}  // namespace quillock
