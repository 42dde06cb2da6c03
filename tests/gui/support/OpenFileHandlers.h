// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

#include <functional>

#include "DialogTestSupport.h"
#include "DocumentTestSupport.h"
#include "FakePanes.h"
#include "commands/CommandRouter.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"
#include "frame/CommandRouting.h"
#include "store/TreeOperations.h"

namespace quillock::testing {

// What a command handler works with, without a window: an empty file opened in a folder of its
// own holding only a root record (selected), settings beside it, scripted prompts, stand-in
// panes and a router that runs commands as the window does. Tests derive from it, make the
// handler under test from these parts and register it with `router`.
struct OpenFileHandlers {
    QTemporaryDir dir;
    AppSettings settings;
    PasswordDocument document;
    ScriptedPrompts prompts;
    FakePanes panes;
    CommandRouter router;
    TreeNode* root = nullptr;

    // The font profile is `fontFile` in the folder (it may name a folder of its own).
    explicit OpenFileHandlers(const char* rootTitle = "Root",
                              const QString& fontFile = QStringLiteral("BVQuillock.ini"))
        : settings(dir.filePath("Quillock.conf"), dir.filePath(fontFile)) {
        RouteCommandsOn(router, document, panes, prompts);
        // The window's panes let go of the selected record when the file closes; so do these.
        QObject::connect(&document, &PasswordDocument::closed, &document,
                         [this] { panes.selected = nullptr; });
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        root = InsertNode(document.Session(), nullptr, Node(rootTitle, NodeKind::Root));
        panes.selected = root;
    }

    // The settings as the handlers' contexts take them.
    std::function<AppSettings*()> Settings() {
        return [this] { return &settings; };
    }

    // Runs a command as the window's hook does: what is being typed goes into its record first.
    // Returns whether it ran (it was enabled).
    bool Run(int id) {
        panes.EndEditing();
        return router.Execute(id);
    }
};

}  // namespace quillock::testing
