// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/IdleTimeout.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>

#include <time.h>

#include <algorithm>

#include "dialogs/PasswordPromptDialogs.h"
#include "dialogs/Prompts.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "frame/FileLifecycle.h"
#include "frame/ScreenLockListener.h"

namespace quillock {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

// CLOCK_BOOTTIME: steady like the monotonic clock, but it goes on while the computer sleeps,
// which is quiet time too.
qint64 BootClockMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

const QString kClosedForSecurity = QStringLiteral(
    "The file you were working on was saved & closed for security reasons.\n\n"
    "Login again to access your passwords.\n\n"
    "Note: For Quillock Expiry Settings go to \"Tools->Preference->Application Preference\" "
    "option.");

}  // namespace

IdleTimeout::IdleTimeout(Context context, QObject* parent)
    : QObject(parent),
      m_c(context),
      m_clock(BootClockMs),
      m_lockListener(std::make_unique<ScreenLockListener>()) {
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &IdleTimeout::Check);
    connect(m_lockListener.get(), &ScreenLockListener::screenLocked, this, [this] {
        if (m_bCloseOnLock)
            Expire(Reason::ScreenLocked);
    });
    connect(m_lockListener.get(), &ScreenLockListener::aboutToSleep, this, [this] {
        if (m_bCloseOnLock)
            Expire(Reason::Sleep);
    });
}

IdleTimeout::~IdleTimeout() {
    if (m_started && qApp)
        qApp->removeEventFilter(this);
}

void IdleTimeout::Start() {
    if (m_started)
        return;
    m_started = true;
    m_lastPointer = QCursor::pos();
    RestartClock();
    qApp->installEventFilter(this);
    m_timer.start();
    UpdateListening();
}

void IdleTimeout::SetClock(Clock clock) {
    m_clock = std::move(clock);
    RestartClock();
}

void IdleTimeout::SetTimeout(int enabled, int minutes) {
    m_bTimeoutEnabled = enabled;
    m_nTimeoutMinutes = minutes;
    emit timeoutChanged(enabled, minutes);
}

int IdleTimeout::EffectiveMinutes() const {
    return std::max(m_nTimeoutMinutes, kMinimumMinutes);
}

void IdleTimeout::SetCloseOnLock(bool close) {
    m_bCloseOnLock = close;
    UpdateListening();
}

void IdleTimeout::UpdateListening() {
    m_lockListener->SetListening(m_started && m_bCloseOnLock);
}

void IdleTimeout::RestartClock() {
    m_lastInput = m_clock();
}

qint64 IdleTimeout::QuietTime() const {
    return m_clock() - m_lastInput;
}

bool IdleTimeout::eventFilter(QObject* watched, QEvent* event) {
    if (IsUserInput(event))
        m_lastInput = m_clock();
    return QObject::eventFilter(watched, event);
}

bool IdleTimeout::IsUserInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::MouseMove:
        case QEvent::TabletMove: {
            // The window system also reports the pointer when a window moves or appears under
            // it; only a pointer that went somewhere else is the user.
            const QPointF at = static_cast<const QSinglePointEvent*>(event)->globalPosition();
            if (at == m_lastPointer)
                return false;
            m_lastPointer = at;
            return true;
        }
        default:
            return false;
    }
}

void IdleTimeout::Check() {
    if (!m_started || m_bTimeoutEnabled == 0 || m_busy || m_pending)
        return;
    if (QuietTime() / kMinuteMs <= EffectiveMinutes())
        return;
    Expire(Reason::Idle);
}

void IdleTimeout::Expire(Reason reason) {
    if (m_busy || m_pending)
        return;
    if (!m_c.document.HasPath()) {
        RestartClock();
        return;
    }
    m_pending = true;
    m_pendingReason = reason;
    if (CloseOpenWindows()) {
        // The code that opened the cancelled dialogs finishes first; the file is closed once
        // the program is back in its main loop.
        QMetaObject::invokeMethod(this, &IdleTimeout::RunPendingClose, Qt::QueuedConnection);
        return;
    }
    RunPendingClose();
}

void IdleTimeout::RunPendingClose() {
    if (!m_pending)
        return;
    // Whatever the cancelled dialogs' callers opened on their way out goes too.
    if (CloseOpenWindows()) {
        QMetaObject::invokeMethod(this, &IdleTimeout::RunPendingClose, Qt::QueuedConnection);
        return;
    }
    m_pending = false;
    CloseAndReopen(m_pendingReason);
}

bool IdleTimeout::CloseOpenWindows() {
    bool found = false;
    // Menus and drop-down lists first; a popup that will not close is not waited for.
    for (int tries = 0; tries < 16; ++tries) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            break;
        popup->close();
        found = true;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog == nullptr || !dialog->isVisible())
            continue;
        // Cancelled: whatever was typed into it is dropped with it.
        dialog->reject();
        if (dialog->isVisible())
            dialog->hide();
        found = true;
    }
    return found;
}

void IdleTimeout::CloseAndReopen(Reason reason) {
    const QString path = m_c.document.Path();
    if (path.isEmpty()) {
        RestartClock();
        return;
    }
    m_busy = true;
    // Half-typed values go into their records before anything is hidden or written.
    m_c.panes.EndEditing();
    SetRecordsHidden(true);
    FileLifecycle& files = m_c.files;
    // Nothing is asked before the file is closed: whatever the save has to say waits until
    // the user is back, behind the message that tells why the file closed.
    if (files.SaveUnattended()) {
        files.DiscardOpenFile();
        SetRecordsHidden(false);
        m_c.prompts.Warn(m_c.panes.Window(), Message(reason));
        files.ShowDeferredNotices();
        files.ReopenFile(path);
    } else {
        files.ShowDeferredNotices();
        KeepRecordsUntilPassword();
    }
    m_busy = false;
    // The time spent in the message and the prompt is no quiet time.
    RestartClock();
}

void IdleTimeout::KeepRecordsUntilPassword() {
    Prompts& prompts = m_c.prompts;
    prompts.Stop(m_c.panes.Window(),
                 QStringLiteral("The open file was to be closed for security reasons, but it could "
                                "not be saved. Its records are kept, with your changes, and hidden."
                                "\n\nEnter the master password to show them again, then use Save "
                                "As to save them elsewhere."));
    const PasswordPrompt prompt = MakeEnterPasswordPrompt(m_c.panes.Window(), prompts);
    while (!prompt(m_c.document.Settings())) {
        if (prompts.AskYesNo(m_c.panes.Window(), QStringLiteral("The records stay hidden until the master "
                                                      "password is entered. Close the file and "
                                                      "lose the changes made since it was last "
                                                      "saved?"))) {
            m_c.files.DiscardOpenFile();
            break;
        }
    }
    SetRecordsHidden(false);
}

void IdleTimeout::SetRecordsHidden(bool hidden) {
    m_c.panes.SetRecordsHidden(hidden);
}

QString IdleTimeout::Message(Reason reason) const {
    switch (reason) {
        case Reason::Idle:
            return QStringLiteral("Quillock was idle for more than %1 minutes.\n\n")
                       .arg(EffectiveMinutes()) +
                   kClosedForSecurity;
        case Reason::ScreenLocked:
            return QStringLiteral("The screen was locked.\n\n") + kClosedForSecurity;
        case Reason::Sleep:
            return QStringLiteral("The computer went to sleep.\n\n") + kClosedForSecurity;
    }
    return kClosedForSecurity;
}

}  // namespace quillock
