// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/CommandRouter.h"

namespace quillock {

class Panes;
class PasswordDocument;
class Prompts;

// Runs `router`'s commands on the open file of `document` as the window does: their enabling
// follows the file and the selection of `panes`, each command is one step of the file's journal
// (taken back whole when it fails part-way), and a failure is told through `prompts`.
void RouteCommandsOn(CommandRouter& router, PasswordDocument& document, const Panes& panes,
                     Prompts& prompts);

}  // namespace quillock
