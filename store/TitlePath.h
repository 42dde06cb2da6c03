// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillock {

class TreeNode;

// Where a record stands, as the titles from the file's root down to it: the way people and
// scripts name records, and the way two copies of a file that keep no record identities are
// matched. Siblings that share a title are told apart by their place among them.
class TitlePath {
  public:
    struct Step {
        std::string title;      // bytes, as the file holds them
        std::size_t index = 0;  // 1-based among the siblings of this title; 0 when unique

        bool operator==(const Step&) const = default;
    };

    // The steps from the root (the first top-level record, which has no step) down to `node`.
    // A record beside the root (a damaged file puts them there) starts with its own step.
    static std::vector<Step> Of(const TreeNode& node);
    // The node's place (from 1) among its siblings of the same title; 0 when none shares it.
    static std::size_t SiblingIndex(const TreeNode& node);
    // The node's place (from 1) among its siblings of the same title, counted even when it is
    // the only one.
    static std::size_t Occurrence(const TreeNode& node);
};

}  // namespace quillock
