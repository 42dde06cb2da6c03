// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ScreenLockListener.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace quillock {

namespace {

// The screen saver interfaces of the desktops: the freedesktop one (KDE, Xfce and others) and
// GNOME's own. Any sender and any object path count.
const char* const kScreenSaverInterfaces[] = {"org.freedesktop.ScreenSaver",
                                              "org.gnome.ScreenSaver"};
const QString kActiveChanged = QStringLiteral("ActiveChanged");

const QString kLogin1Service = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");

// Without an announced session bus the D-Bus library would try to start one of its own (X11
// autolaunch); a program without a desktop session has nothing to hear there.
bool SessionBusAnnounced() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

ScreenLockListener::ScreenLockListener(QObject* parent) : QObject(parent) {}

ScreenLockListener::~ScreenLockListener() {
    SetListening(false);
}

void ScreenLockListener::SetListening(bool on) {
    if (on == m_listening)
        return;
    m_listening = on;
    if (on)
        Connect();
    else
        Disconnect();
}

void ScreenLockListener::Connect() {
    if (SessionBusAnnounced()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            for (const char* interface : kScreenSaverInterfaces)
                m_session |=
                    bus.connect(QString(), QString(), QString::fromLatin1(interface),
                                kActiveChanged, this, SLOT(OnScreenSaverActiveChanged(bool)));
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected())
        m_system = system.connect(kLogin1Service, kLogin1Path, kLogin1Manager, kPrepareForSleep,
                                  this, SLOT(OnPrepareForSleep(bool)));
}

void ScreenLockListener::Disconnect() {
    if (m_session) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        for (const char* interface : kScreenSaverInterfaces)
            bus.disconnect(QString(), QString(), QString::fromLatin1(interface), kActiveChanged,
                           this, SLOT(OnScreenSaverActiveChanged(bool)));
    }
    if (m_system)
        QDBusConnection::systemBus().disconnect(kLogin1Service, kLogin1Path, kLogin1Manager,
                                                kPrepareForSleep, this,
                                                SLOT(OnPrepareForSleep(bool)));
    m_session = m_system = false;
}

void ScreenLockListener::OnScreenSaverActiveChanged(bool active) {
    // Only the locking matters; the user unlocking finds the password prompt waiting.
    if (active)
        emit screenLocked();
}

void ScreenLockListener::OnPrepareForSleep(bool start) {
    if (start)
        emit aboutToSleep();
}

}  // namespace quillock
