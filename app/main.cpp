// Starts Quillock.
#include <QApplication>

#include "app/CQuillockApp.h"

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
    return QApplication::exec();
}
