// Starts Quillock.
#include <QApplication>

#include "app/CQuillockApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brinvale"));
    QApplication::setApplicationName(QStringLiteral("Quillock"));
    quillock::CQuillockApp quillock;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!quillock.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
