#include "frame/HelpCommands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/Prompts.h"
#include "frame/CMainFrame.h"

#ifndef QUILLOCK_DATA_DIR
#error "the build passes the installed data folder as QUILLOCK_DATA_DIR"
#endif

namespace quillock {

using namespace cmd;

HelpCommands::HelpCommands(CMainFrame& frame)
    : m_frame(frame),
      m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      m_folders(DefaultManualFolders()) {}

void HelpCommands::Register(CommandRouter& router) {
    router.SetHandler(ID_HELP, [this] { OpenHelpFile(); });
    router.SetHandler(ID_WEBSITE, [this] { OnWebsite(); });
    router.SetHandler(ID_APP_ABOUT, [this] { OnAbout(); });
}

QString HelpCommands::ManualIndex() {
    return QStringLiteral("QuillockHelp40/index.html");
}

QString HelpCommands::WebsiteAddress() {
    return QStringLiteral("https://quillock.example/");
}

QStringList HelpCommands::DefaultManualFolders() {
    QStringList folders{QCoreApplication::applicationDirPath(), QStringLiteral(QUILLOCK_DATA_DIR)};
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

void HelpCommands::OpenHelpFile() {
    QStringList looked;
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).absoluteFilePath(ManualIndex());
        if (QFileInfo(path).isFile()) {
            if (!m_opener(QUrl::fromLocalFile(path)))
                m_frame.Prompts().Stop(
                    &m_frame, QStringLiteral("No program could be started to show the manual %1.")
                                  .arg(QDir::toNativeSeparators(path)));
            return;
        }
        looked << QDir::toNativeSeparators(path);
    }
    m_frame.Prompts().Stop(&m_frame,
                           QStringLiteral("The manual could not be found. It was looked for "
                                          "in:\n\n%1")
                               .arg(looked.join(QLatin1Char('\n'))));
}

void HelpCommands::OnWebsite() {
    if (!m_opener(QUrl(WebsiteAddress())))
        m_frame.Prompts().Stop(
            &m_frame,
            QStringLiteral("No web browser could be started for %1.").arg(WebsiteAddress()));
}

void HelpCommands::OnAbout() {
    CAboutDlg dialog(&m_frame);
    dialog.exec();
}

}  // namespace quillock
