// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::cli {

// The text form of a record's place in the tree: its titles from the root down, separated by
// "/". The root itself is "" or "/". A leading "/" and a trailing "/" are optional ("Email/" as
// `ls` prints a category works), so a record with an empty title at the end of a path takes one
// more "/": "/Email//".
//
// Siblings may share a title; "[N]" after a title picks the N-th of them, counted from 1 in
// sibling order: "/Email/Gmail[2]". Escapes, inside a title: "\/" for "/", "\\" for a backslash,
// "\[" for a "[" that starts no such number ("/Notes\[1]" is the record titled "Notes[1]"), and
// "\xHH" (two hex digits) for the character U+00HH, which is how `ls` writes control characters.
class NodePath {
  public:
    // One step of a path: a title, and which of the siblings of that title.
    struct Step {
        std::string title;      // UTF-8, as given
        std::size_t index = 0;  // 1-based among the siblings of this title; 0: none was given

        bool operator==(const Step&) const = default;
    };

    // The steps of a path; empty for the root. Throws CliError (usage) for a backslash that
    // escapes nothing of the above, and for an index of 0.
    static std::vector<Step> Parse(std::string_view text);
    // The path of a list of steps; Parse gives the steps back.
    static std::string Format(const std::vector<Step>& steps);
    // The path of the first `count` steps of a list.
    static std::string Format(const std::vector<Step>& steps, std::size_t count);
    // Appends a title as one element of a path, escaped so that Parse reads back exactly it.
    static void AppendEscaped(std::string& out, std::string_view title);
    // Appends a step: its title, escaped, and its index if it has one.
    static void AppendStep(std::string& out, const Step& step);
    // Whether a title is printable ASCII without "/", "\\" or "[": the same bytes in every code
    // page and in UTF-8, written as it is. Most titles are; a listing skips the conversion and
    // the escaping for them.
    static bool IsPlainTitle(std::string_view title) noexcept;
};

}  // namespace quillock::cli
