// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "store/PasswordNode.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"
#include "tests/support/Records.h"

namespace quillock::testing_support {

// The items every front end's health check is tried on, and what it must find in them:
//   root
//     Web/
//       Weak      a dictionary word with a digit
//       Strong    random characters
//       Shared1, Shared2, Shared3   one strong password in three items
//       Empty     no password
//       Same      the user name as password, in other case
// Texts are ASCII, the same bytes in every code page.
inline void BuildHealthTree(RecordTree& tree) {
    TreeNode* top = InsertNode(tree, nullptr, Root("root"));
    TreeNode* category = InsertNode(tree, top, Category("Web"));
    const auto item = [&](const std::string& title, const std::string& user,
                          const std::string& password) {
        InsertNode(tree, category, Item(title, user, password));
    };
    item("Weak", "alice", "dragon1");
    item("Strong", "bob", "q7$Lm9!vZ2#rT8pK");
    item("Shared1", "carol", "Xk4!pQ9z#Lm2@Rt7");
    item("Shared2", "dave", "Xk4!pQ9z#Lm2@Rt7");
    item("Shared3", "erin", "Xk4!pQ9z#Lm2@Rt7");
    item("Empty", "frank", "");
    item("Same", "mallory.admin", "Mallory.Admin");
}

// The findings, one line each as the companion prints them (word, then the items' paths), in
// the order of the file.
inline std::vector<std::string> ExpectedHealthLines() {
    return {
        "weak\t/Web/Weak",   "reused\t/Web/Shared1\t/Web/Shared2\t/Web/Shared3",
        "empty\t/Web/Empty", "same-as-user\t/Web/Same",
        "weak\t/Web/Same",
    };
}

}  // namespace quillock::testing_support
