// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/SecretString.h"

namespace quillock {

class TreeNode;

// One item as the health check sees it: a copy of the texts it judges, in UTF-8, taken from the
// tree before the check starts so that the check itself never touches the tree (the window runs
// it on a thread of its own). The texts are wiped with the entry.
struct HealthEntry {
    const TreeNode* node = nullptr;  // for the caller to name and select; the check ignores it
    SecretString password;
    SecretString title;
    SecretString userName;
};

}  // namespace quillock
