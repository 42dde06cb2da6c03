// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/SyncCommand.h"

#include <QProcess>

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "frame/FileLifecycle.h"

namespace quillock {

using namespace cmd;

// The default launcher wraps QProcess::startDetached. SetLauncher can replace it, for example to
// record calls instead of starting processes.
SyncCommand::SyncCommand(Context context)
    : m_c(std::move(context)),
      m_launcher([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }) {}

void SyncCommand::Register(CommandRouter& router) {
    router.SetHandler(ID_SYNCHRONIZE, [this] { OnSynchronize(); });
}

// Delegates to QProcess::splitCommand. For example, `sync "my files" -v` gives ["sync", "my
// files", "-v"].
QStringList SyncCommand::SplitCommand(const QString& command) {
    return QProcess::splitCommand(command);
}

// Returns true when there is no settings object or the command is blank, so only a failed start
// counts as an error.
bool SyncCommand::LaunchDeviceSync() {
    const AppSettings* settings = m_c.settings();
    if (settings == nullptr)
        return true;
    QStringList words = SplitCommand(settings->SyncCommand());
    if (words.isEmpty())
        return true;
    // The first word is the program and the remaining words are its arguments.
    const QString program = words.takeFirst();
    return m_launcher(program, words);
}

void SyncCommand::OnSynchronize() {
    if (!LaunchDeviceSync()) {
        // m_c.settings() is not null here, because LaunchDeviceSync returns false only after it
        // has read a non-null settings object.
        m_c.prompts.Stop(m_c.panes.Window(),
                               QStringLiteral("The synchronisation program could not be started:"
                                              "\n\n%1\n\nCheck the setting Sync/Command.")
                                   .arg(m_c.settings()->SyncCommand()));
    }
    // The refresh still runs after a failed start. It is skipped only when no file is open.
    if (!m_c.document.IsOpen())
        return;
    m_c.files.OnRefresh();
    m_c.panes.Refresh();
}

}  // namespace quillock
