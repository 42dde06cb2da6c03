#include "frame/GeneratorCommand.h"

#include "commands/CommandIds.h"
#include "commands/CommandRouter.h"
#include "dialogs/CPasswordGeneratorDlg.h"
#include "frame/CMainFrame.h"

namespace quillock {

void GeneratorCommand::Register(CommandRouter& router) {
    router.SetHandler(cmd::ID_PASSWORD_GENERATOR, [this] { ShowGenerator(); });
}

void GeneratorCommand::ShowGenerator() {
    CPasswordGeneratorDlg dialog(m_frame.Prompts(), m_frame.Clipboard(), &m_frame);
    dialog.exec();
}

}  // namespace quillock
