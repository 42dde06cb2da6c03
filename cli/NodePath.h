#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillock::cli {

// The text form of a record's place in the tree: its titles from the root down, separated by
// "/". A "/" inside a title is written "\/" and a backslash "\\". The root itself is "" or "/".
// A leading "/" and a trailing "/" are optional ("Email/" as `ls` prints a category works), so a
// record with an empty title at the end of a path takes one more "/": "/Email//".
class NodePath {
  public:
    // The titles of a path, UTF-8 as given; empty for the root. Throws CliError (usage) for a
    // backslash that is not followed by "/" or "\".
    static std::vector<std::string> Parse(std::string_view text);
    // The path of a list of titles; Parse gives the titles back.
    static std::string Format(const std::vector<std::string>& titles);
    // The path of the first `count` titles of a list.
    static std::string Format(const std::vector<std::string>& titles, std::size_t count);
    // Appends a title as one element of a path, its "/" and "\" escaped.
    static void AppendEscaped(std::string& out, std::string_view title);
};

}  // namespace quillock::cli
