// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "store/FileSession.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"
#include "store/TreeOperations.h"

namespace quillock::testing_support {

// A record with every field set from `name`, so copies and round trips can be told apart.
inline PasswordNode Record(const std::string& name, NodeKind kind) {
    PasswordNode r;
    r.title = name;
    if (kind == NodeKind::Item) {
        r.userName = name + " user";
        r.password = name + " p\xE4ss,\t\"w\"";
        r.hintQuestion = name + " question?";
        r.hintAnswer = name + " answer";
        r.type = "Web";
        r.customFields = {name + " c1", "", name + " c3\r\nline", std::string(130, 'x')};
        r.icon = 11;
    } else {
        r.customFields = {"Account", "PIN", "", "URL"};
        r.icon = kind == NodeKind::Root ? 0 : 34;
    }
    r.notes = name + " notes\r\nsecond line";
    r.kind = kind;
    return r;
}

inline TreeNode* Add(RecordTree& tree, TreeNode* parent, const std::string& name, NodeKind kind) {
    return InsertNode(tree, parent, Record(name, kind));
}

// The same in an open file, as one edit.
inline TreeNode* Add(FileSession& session, TreeNode* parent, const std::string& name,
                     NodeKind kind) {
    return session.Apply(Edit::Insert(parent, TVI_LAST, Record(name, kind))).node;
}

// Opens in `session` a file written at `path` that holds only a root titled "R", legacy or
// sealed (cheaply), master password "pw"; returns the root.
inline TreeNode* OpenWithRoot(FileSession& session, const std::string& path, bool sealed) {
    RecordTree tree;
    Add(tree, nullptr, "R", NodeKind::Root);
    WritePasswordFile(path, tree, FileSettings::NewFile("pw", "", ""),
                      WriteOptions{sealed, SealParams::Cheapest()});
    session.SetSealParams(SealParams::Cheapest());
    session.Open(
        path, [](const FileSettings& f) { return f.masterPassword == "pw"; },
        [](const SealedPromptState& st) -> std::optional<SealedEntry> {
            if (st.failedAttempts > 0)
                return std::nullopt;
            return SealedEntry{SecretString("pw"), false};
        });
    return session.Tree().FirstRoot();
}

// R { C1 { I1, I2 }, C2 { I3 }, I4 }
struct SampleTree {
    RecordTree tree;
    TreeNode* R = Add(tree, nullptr, "R", NodeKind::Root);
    TreeNode* C1 = Add(tree, R, "C1", NodeKind::Category);
    TreeNode* I1 = Add(tree, C1, "I1", NodeKind::Item);
    TreeNode* I2 = Add(tree, C1, "I2", NodeKind::Item);
    TreeNode* C2 = Add(tree, R, "C2", NodeKind::Category);
    TreeNode* I3 = Add(tree, C2, "I3", NodeKind::Item);
    TreeNode* I4 = Add(tree, R, "I4", NodeKind::Item);
};

// The tree as text, "title{child,child}", for comparing shapes and order at a glance.
inline std::string Shape(const TreeNode* node) {
    std::string s;
    for (std::size_t i = 0; i < node->childCount(); ++i) {
        if (i)
            s += ",";
        const TreeNode* c = node->child(i);
        s += c->record().title;
        if (c->hasChildren())
            s += "{" + Shape(c) + "}";
    }
    return s;
}

// True when both subtrees have the same shape and equal records throughout.
inline bool SameSubtrees(const TreeNode* a, const TreeNode* b) {
    if (a->childCount() != b->childCount())
        return false;
    for (std::size_t i = 0; i < a->childCount(); ++i) {
        if (!(a->child(i)->record() == b->child(i)->record()))
            return false;
        if (!SameSubtrees(a->child(i), b->child(i)))
            return false;
    }
    return true;
}

}  // namespace quillock::testing_support
