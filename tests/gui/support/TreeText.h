// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Records as text, so tests compare titles and order in one line.

#include <QString>
#include <QStringList>

#include "store/TreeNode.h"

namespace quillock::testing {

inline QString Title(const TreeNode* node) {
    return node ? QString::fromStdString(node->record().title) : QStringLiteral("<none>");
}

// The titles of a node's children, in order.
inline QStringList Titles(const TreeNode* parent) {
    QStringList titles;
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        titles << Title(parent->child(i));
    return titles;
}

}  // namespace quillock::testing
