#include "frame/AppPreferenceCommands.h"

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "frame/CMainFrame.h"
#include "frame/IdleTimeout.h"

namespace quillock {

void AppPreferenceCommands::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_APP_PREFERENCE, [this] { OnAppPreference(); });
}

void AppPreferenceCommands::OnAppPreference() {
    IdleTimeout& idle = m_frame.IdleMonitor();
    CAppPreferenceDlg dialog(m_frame.Settings(), &m_frame);
    dialog.SetTimeout(idle.TimeoutEnabled(), idle.TimeoutMinutes());
    dialog.SetCloseOnLock(idle.CloseOnLock());
    if (dialog.exec() != QDialog::Accepted)
        return;
    idle.SetTimeout(dialog.timeoutEnabled(), dialog.timeoutMinutes());
    idle.SetCloseOnLock(dialog.closeOnLock());
}

}  // namespace quillock
