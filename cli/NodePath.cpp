#include "cli/NodePath.h"

#include <algorithm>

#include "cli/CliError.h"

namespace quillock::cli {

std::vector<std::string> NodePath::Parse(std::string_view text) {
    if (text.empty() || text == "/")
        return {};

    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') {
            pieces.emplace_back();
        } else if (c == '\\') {
            if (i + 1 == text.size() || (text[i + 1] != '/' && text[i + 1] != '\\')) {
                throw CliError::Usage("in the path '" + std::string(text) +
                                      "': write a '/' inside a title as '\\/' and a backslash "
                                      "as '\\\\'");
            }
            pieces.back() += text[++i];
        } else {
            pieces.back() += c;
        }
    }
    // The optional slashes at either end leave an empty piece there.
    if (pieces.size() > 1 && pieces.front().empty())
        pieces.erase(pieces.begin());
    if (pieces.size() > 1 && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

std::string NodePath::Format(const std::vector<std::string>& titles) {
    return Format(titles, titles.size());
}

std::string NodePath::Format(const std::vector<std::string>& titles, std::size_t count) {
    count = std::min(count, titles.size());
    std::string out = "/";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        AppendEscaped(out, titles[i]);
    }
    // A path ending in an empty title needs the trailing slash that Parse drops.
    if (count > 0 && titles[count - 1].empty())
        out += '/';
    return out;
}

void NodePath::AppendEscaped(std::string& out, std::string_view title) {
    for (const char c : title) {
        if (c == '/' || c == '\\')
            out += '\\';
        out += c;
    }
}

}  // namespace quillock::cli
