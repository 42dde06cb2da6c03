// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/GeneratorCommand.h"

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CPasswordGeneratorDlg.h"
#include "document/AppSettings.h"
#include "frame/Panes.h"

namespace quillock {

void GeneratorCommand::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_PASSWORD_GENERATOR, [this] { ShowGenerator(); });
}

void GeneratorCommand::ShowGenerator() {
    CPasswordGeneratorDlg dialog(m_c.prompts, m_c.clipboard, m_c.panes.Window());
    AppSettings* settings = m_c.settings();
    if (settings != nullptr)
        dialog.SetOptions(settings->GetGeneratorOptions());
    dialog.exec();
    // The groups and the length are kept for the next time, when they make a password; the
    // contained text is part of one and is not kept.
    PasswordGenerator::Options chosen = dialog.options();
    chosen.contains.clear();
    if (settings != nullptr && !PasswordGenerator::Check(chosen))
        settings->SetGeneratorOptions(chosen);
}

}  // namespace quillock
