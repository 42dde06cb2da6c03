// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening documents for the GUI tests without going through the window.

#include <QString>

#include <functional>

#include "document/PasswordDocument.h"
#include "store/FileSession.h"
#include "store/PasswordFile.h"

namespace quillock::testing {

// A record of `kind` titled `title`, with the default picture of its kind.
inline PasswordNode Node(const char* title, NodeKind kind) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    r.icon = kind == NodeKind::Item ? kItemIcon : kCategoryIcon;
    return r;
}

// Writes a password file at `path` that holds no record (password "secret", no hint) and opens
// it in `document`, so the window sees an open file with a path and an empty tree.
inline void OpenEmptyFile(PasswordDocument& document, const QString& path) {
    FileSettings settings;
    CreatePasswordFile(PasswordDocument::NativePath(path), settings, "secret", "", "");
    document.Open(path, {});
}

// The changes another part of the program makes, as edits of the open file.
inline TreeNode* Insert(FileSession& session, TreeNode* parent, TreePosition where,
                        PasswordNode record) {
    return session.Apply(Edit::Insert(parent, where, std::move(record))).node;
}
inline void EditRecord(FileSession& session, TreeNode* node,
                       const std::function<void(PasswordNode&)>& edit) {
    PasswordNode record = node->record();
    edit(record);
    session.Apply(Edit::SetRecord(node, std::move(record)));
}
inline void Remove(FileSession& session, TreeNode* node) {
    session.Apply(Edit::Remove(node));
}

}  // namespace quillock::testing
