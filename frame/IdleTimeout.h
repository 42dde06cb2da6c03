// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace quillock {

class FileLifecycle;
class Panes;
class PasswordDocument;
class Prompts;
class ScreenLockListener;

// Closes the open password file when the user has left the program alone for longer than the
// chosen minutes, and (when asked to) when the screen locks or the computer goes to sleep:
// dialogs still open are cancelled, the file is saved and closed, the user is told why, and the
// same file is opened again behind its master password.
//
// The quiet time is the time since the last real input in any window of the program: a key, a
// mouse button, the wheel, or a pointer that moved. Paint events, timers and a pointer that
// stays where it was do not count. A timer looks at it regularly, so the file closes while the
// user is away, not only when they come back.
class IdleTimeout : public QObject {
    Q_OBJECT
  public:
    // Milliseconds on a clock that never goes back and keeps counting while the computer sleeps.
    using Clock = std::function<qint64()>;

    static constexpr int kMinimumMinutes = 5;
    static constexpr int kCheckIntervalMs = 10 * 1000;

    struct Context {
        PasswordDocument& document;
        FileLifecycle& files;  // saves, closes and opens the file again
        Prompts& prompts;
        Panes& panes;  // end their edits and hide the records
    };

    explicit IdleTimeout(Context context, QObject* parent = nullptr);
    ~IdleTimeout() override;

    // Begins watching the input and the clock, and listens for the screen lock if that is on.
    void Start();
    bool IsStarted() const { return m_started; }
    // Replaces the clock (tests); the quiet time starts again.
    void SetClock(Clock clock);

    // The switch and the minutes as stored; they apply from the next check.
    void SetTimeout(int enabled, int minutes);
    int TimeoutEnabled() const { return m_bTimeoutEnabled; }
    int TimeoutMinutes() const { return m_nTimeoutMinutes; }
    // The minutes that count: fewer than the minimum count as the minimum.
    int EffectiveMinutes() const;

    void SetCloseOnLock(bool close);
    bool CloseOnLock() const { return m_bCloseOnLock; }
    ScreenLockListener& LockListener() { return *m_lockListener; }

    // Closes the open file once the quiet time, in whole minutes, exceeds the limit. With no
    // file open the quiet time starts again instead.
    void Check();
    // Milliseconds of quiet so far.
    qint64 QuietTime() const;
    // A close waits for the dialogs it cancelled to finish.
    bool IsClosePending() const { return m_pending; }

  signals:
    // The preference dialog (or anybody else) changed the switch or the minutes.
    void timeoutChanged(int enabled, int minutes);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Reason { Idle, ScreenLocked, Sleep };

    bool IsUserInput(const QEvent* event);
    void Expire(Reason reason);
    void RunPendingClose();
    // Cancels every dialog and popup of the program other than the main window; true when
    // there was one.
    bool CloseOpenWindows();
    void CloseAndReopen(Reason reason);
    // After a failed save: the records stay in memory, hidden, until the master password is
    // given (or the user gives them up).
    void KeepRecordsUntilPassword();
    void SetRecordsHidden(bool hidden);
    QString Message(Reason reason) const;
    void RestartClock();
    void UpdateListening();

    Context m_c;
    Clock m_clock;
    QTimer m_timer;
    std::unique_ptr<ScreenLockListener> m_lockListener;
    int m_bTimeoutEnabled = 1;
    int m_nTimeoutMinutes = kMinimumMinutes;
    bool m_bCloseOnLock = true;
    bool m_started = false;
    // Set while the message and the password prompt are up: nothing starts a second close.
    bool m_busy = false;
    bool m_pending = false;
    Reason m_pendingReason = Reason::Idle;
    qint64 m_lastInput = 0;
    QPointF m_lastPointer;
};

}  // namespace quillock
