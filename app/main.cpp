// SPDX-License-Identifier: GPL-3.0-or-later
// Starts Quillock.
#include <QApplication>

#include "app/CQuillockApp.h"
#include "app/ExitSignals.h"
#include "frame/CMainFrame.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brinvale"));
    QApplication::setApplicationName(QStringLiteral("Quillock"));
    // Desktops match the window to the installed desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLOCK_APP_ID));
    quillock::CQuillockApp quillock;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!quillock.InitInstance(arguments))
        return 1;
    // A logout, a shutdown or Ctrl+C leaves as Exit does: the open file is saved first.
    const quillock::ExitSignals exitSignals([&quillock] {
        if (quillock::CMainFrame* frame = quillock.MainFrame())
            frame->close();
    });
    return QApplication::exec();
}
