// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HelpCommands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/Prompts.h"
#include "frame/Panes.h"

#ifndef QUILLOCK_DATA_DIR
#error "the build passes the installed data folder as QUILLOCK_DATA_DIR"
#endif
#ifndef QUILLOCK_WEBSITE
#error "the build passes the website's address (empty for none) as QUILLOCK_WEBSITE"
#endif

namespace quillock {

using namespace cmd;

// The Context holds references, so the prompts and the panes must outlive this object. The opener,
// the folders and the website are fixed here from the build, and tests replace them before the
// first command runs.
HelpCommands::HelpCommands(Context context)
    : m_c(context),
      m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_folders(DefaultManualFolders()),
      m_website(BuildWebsiteAddress()) {}

// Each handler captures this, so the router must not run them once this object is gone.
void HelpCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_HELP, [this] { OpenHelpFile(); });
    router.SetHandler(ID_WEBSITE, [this] { OnWebsite(); });
    router.SetHandler(ID_APP_ABOUT, [this] { OnAbout(); });
}

QString HelpCommands::ManualIndex() {
    return QStringLiteral("QuillockHelp40/index.html");
}

QString HelpCommands::ProjectAnchor() {
    return QStringLiteral("the-quillock-project");
}

QString HelpCommands::BuildWebsiteAddress() {
    return QStringLiteral(QUILLOCK_WEBSITE);
}

// Empty entries and repeats are dropped, so a program folder that is also the data folder is
// searched once and appears once in the not-found message.
QStringList HelpCommands::DefaultManualFolders() {
    QStringList folders{QCoreApplication::applicationDirPath(), QStringLiteral(QUILLOCK_DATA_DIR)};
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

HelpWindow* HelpCommands::Window() const {
    return m_window.data();
}

void HelpCommands::OpenHelpFile() {
    ShowManual();
}

// Folders are tried in order and the first that holds ManualIndex as a regular file wins. For
// example, with two folders where only the second has it, the first folder's path is collected in
// looked and the page from the second is shown.
bool HelpCommands::ShowManual(const QString& anchor) {
    QStringList looked;
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).absoluteFilePath(ManualIndex());
        if (QFileInfo(path).isFile()) {
            // m_window is a QPointer, so a help window that has been destroyed reads as null here
            // and a new one is built.
            if (m_window == nullptr) {
                // The frame owns it; it is kept, with its history, until the window goes.
                m_window = new HelpWindow(m_c.panes.Window());
                // Web links clicked inside the manual take the same route as the Website command,
                // so a replaced opener and the error message apply to them too.
                m_window->SetLinkOpener([this](const QUrl& address) { OpenOutside(address); });
            }
            m_window->ShowPage(path, anchor);
            return true;
        }
        looked << QDir::toNativeSeparators(path);
    }
    // This is reached only when no folder holds the manual; every path that was tried is listed,
    // one per line.
    m_c.prompts.Stop(m_c.panes.Window(),
                           QStringLiteral("The manual could not be found. It was looked for "
                                          "in:\n\n%1")
                               .arg(looked.join(QLatin1Char('\n'))));
    return false;
}

void HelpCommands::OnWebsite() {
    // A build without an address of its own shows what the manual says about the project
    // rather than a made-up address.
    if (m_website.isEmpty()) {
        ShowManual(ProjectAnchor());
        return;
    }
    OpenOutside(QUrl(m_website));
}

void HelpCommands::OpenOutside(const QUrl& address) {
    if (!m_opener(address)) {
        // The error appears over the help window when that is the active window, for example after
        // a link in the manual was clicked, and over the main window otherwise.
        QWidget* parent = m_window != nullptr && m_window->isActiveWindow()
                              ? static_cast<QWidget*>(m_window)
                              : static_cast<QWidget*>(m_c.panes.Window());
        m_c.prompts.Stop(parent, QStringLiteral("No web browser could be started for %1.")
                                           .arg(address.toDisplayString()));
    }
}

void HelpCommands::OnAbout() {
    CAboutDlg dialog(m_c.panes.Window());
    dialog.exec();
}

}  // namespace quillock
