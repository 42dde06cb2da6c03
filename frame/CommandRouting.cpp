// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CommandRouting.h"

#include <string>

#include "dialogs/Prompts.h"
#include "document/PasswordDocument.h"
#include "frame/Panes.h"
#include "store/FileSession.h"
#include "store/TreeNode.h"

namespace quillock {

void RouteCommandsOn(CommandRouter& router, PasswordDocument& document, const Panes& panes,
                     Prompts& prompts) {
    router.SetStateProvider([&document, &panes] {
        CommandState state;
        state.fileOpen = document.IsOpen();
        state.pathSet = document.HasPath();
        if (const TreeNode* selected = panes.SelectedNode()) {
            state.hasSelection = true;
            state.selectedKind = selected->kind();
        }
        state.canUndo = document.CanUndo();
        state.canRedo = document.CanRedo();
        return state;
    });
    router.SetFailureReporter(
        [&prompts, &panes](const QString& message) { prompts.Stop(panes.Window(), message); });
    // Each command is one step of the journal: a handler that throws part-way is taken back.
    // Undo and Redo run in a step too; the session lets them walk the journal while the step
    // holds no edits of its own.
    router.SetScope([&document](const CommandRouter::Handler& handler) {
        FileSession::Transaction step(document.Session(), std::string());
        handler();
        step.Commit();
    });
}

}  // namespace quillock
