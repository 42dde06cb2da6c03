// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

#include <memory>

#include "DialogTestSupport.h"
#include "DocumentTestSupport.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/TreeOperations.h"

namespace quillock::testing {

// The main window on an empty file opened in a folder of its own, holding only a root record
// titled "Root", its messages and choosers scripted: where the tests that work on records
// through the window start. They derive from it to add their records.
struct OpenFileWindow {
    QTemporaryDir dir;
    PasswordDocument document;
    CMainFrame frame{document};
    ScriptedPrompts& prompts = ScriptedBy(frame);
    TreeNode* root = nullptr;

    static ScriptedPrompts& ScriptedBy(CMainFrame& frame) {
        auto scripted = std::make_unique<ScriptedPrompts>();
        ScriptedPrompts& prompts = *scripted;
        frame.SetPrompts(std::move(scripted));
        return prompts;
    }

    OpenFileWindow() {
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        root = InsertNode(document.Session(), nullptr, Node("Root", NodeKind::Root));
    }
};

}  // namespace quillock::testing
