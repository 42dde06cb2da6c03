// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to put a main window on screen: the floor that
// bench_startup sets Quillock's start-up against. It shows the window the way Quillock does
// (maximized) and quits as soon as the event loop runs, as Quillock does when
// QUILLOCK_EXIT_WHEN_SHOWN is set.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.showMaximized();
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return QApplication::exec();
}
