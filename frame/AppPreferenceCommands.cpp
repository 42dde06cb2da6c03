// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppPreferenceCommands.h"

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CAppPreferenceDlg.h"
#include "frame/Panes.h"
#include "frame/IdleTimeout.h"

namespace quillock {

void AppPreferenceCommands::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_APP_PREFERENCE, [this] { OnAppPreference(); });
}

// The dialog opens with the idle monitor's current values. Cancelling changes nothing, and
// accepting hands both choices to the monitor.
void AppPreferenceCommands::OnAppPreference() {
    IdleTimeout& idle = m_c.idleTimeout;
    CAppPreferenceDlg dialog(m_c.settings(), m_c.panes.Window());
    dialog.SetTimeout(idle.TimeoutEnabled(), idle.TimeoutMinutes());
    dialog.SetCloseOnLock(idle.CloseOnLock());
    // If exec returns anything other than Accepted, the idle monitor keeps its settings.
    if (dialog.exec() != QDialog::Accepted)
        return;
    idle.SetTimeout(dialog.timeoutEnabled(), dialog.timeoutMinutes());
    idle.SetCloseOnLock(dialog.closeOnLock());
}

}  // namespace quillock
