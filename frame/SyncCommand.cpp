#include "frame/SyncCommand.h"

#include <QProcess>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "frame/FileLifecycle.h"

namespace quillock {

using namespace cmd;

SyncCommand::SyncCommand(CMainFrame& frame, PasswordDocument& document)
    : m_frame(frame),
      m_doc(document),
      m_launcher([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }) {}

void SyncCommand::Register(CommandRouter& router) {
    router.SetHandler(ID_SYNCHRONIZE, [this] { OnSynchronize(); });
}

QStringList SyncCommand::SplitCommand(const QString& command) {
    return QProcess::splitCommand(command);
}

bool SyncCommand::LaunchDeviceSync() {
    const AppSettings* settings = m_frame.Settings();
    if (settings == nullptr)
        return true;
    QStringList words = SplitCommand(settings->SyncCommand());
    if (words.isEmpty())
        return true;
    const QString program = words.takeFirst();
    return m_launcher(program, words);
}

void SyncCommand::OnSynchronize() {
    if (!LaunchDeviceSync()) {
        m_frame.Prompts().Stop(&m_frame,
                               QStringLiteral("The synchronisation program could not be started:"
                                              "\n\n%1\n\nCheck the setting Sync/Command.")
                                   .arg(m_frame.Settings()->SyncCommand()));
    }
    if (!m_doc.IsOpen())
        return;
    m_frame.Files().OnRefresh();
    m_frame.UpdateFileCaption();
}

}  // namespace quillock
