// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/NodePath.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "cli/CliError.h"
#include "cli/TerminalText.h"
#include "store/HexDigits.h"

namespace quillock::cli {
namespace {

// True only for a non-empty run of ASCII digits, so "Gmail[]" has no index.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the "[" of a trailing "[digits]" starts, if the title ends so.
std::optional<std::size_t> IndexSuffixStart(std::string_view title) {
    // Examples: "Gmail[12]" gives 5. "Gmail[]", "Gmail[x]" and "a]" give nullopt. Because rfind
    // takes the last "[", "a[1][2]" gives 4.
    if (title.empty() || title.back() != ']')
        return std::nullopt;
    const std::size_t open = title.rfind('[');
    if (open == std::string_view::npos ||
        !AllDigits(title.substr(open + 1, title.size() - open - 2)))
        return std::nullopt;
    return open;
}

// Appends the code point U+00HH as UTF-8.
void AppendLatin1(std::string& out, unsigned code) {
    // Codes below 0x80 take one byte and the rest take two. For example, 0xE9 becomes 0xC3 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Every bad escape gets the same usage message, which lists all the accepted escapes.
[[noreturn]] void BadEscape(std::string_view text) {
    throw CliError::Usage("in the path '" + std::string(text) +
                          "': write a '/' inside a title as '\\/', a backslash as '\\\\', a '[' "
                          "before a number at the end of a title as '\\[', and a character by "
                          "its code as '\\xHH'");
}

}  // namespace

// Works in two passes. The first splits the text at unescaped slashes and unescapes each piece.
// The second turns a trailing "[digits]" into an index, but only when its "[" was not escaped.
std::vector<NodePath::Step> NodePath::Parse(std::string_view text) {
    if (text.empty() || text == "/")
        return {};

    // The pieces between the slashes, unescaped, each with where its last "[" that was not
    // escaped lies: only such a "[" can start an index.
    struct Piece {
        std::string title;
        std::optional<std::size_t> bracket;
    };
    // Starting with one empty piece makes slashes at the ends leave empty pieces: "/Email/"
    // becomes "", "Email", "".
    std::vector<Piece> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        Piece& piece = pieces.back();
        if (c == '/') {
            pieces.emplace_back();
        } else if (c == '\\') {
            if (i + 1 == text.size())
                BadEscape(text);
            const char next = text[++i];
            if (next == '/' || next == '\\' || next == '[') {
                piece.title += next;
            } else if (const int code = next == 'x' ? HexByteAt(text, i + 1) : -1; code >= 0) {
                AppendLatin1(piece.title, static_cast<unsigned>(code));
                i += 2;
            } else {
                BadEscape(text);
            }
        } else {
            // Only an unescaped "[" moves the bracket. In "Notes\[1]" the bracket stays empty, so
            // the title remains "Notes[1]".
            if (c == '[')
                piece.bracket = piece.title.size();
            piece.title += c;
        }
    }

    std::vector<Step> steps;
    steps.reserve(pieces.size());
    for (Piece& piece : pieces) {
        Step step{std::move(piece.title), 0};
        // The index applies only when the last unescaped "[" is the one that starts the trailing
        // "[digits]". For example, "Gmail[2]" becomes the title "Gmail" with index 2, while
        // "a[1]\[2]" keeps its whole text as the title.
        if (piece.bracket && IndexSuffixStart(step.title) == piece.bracket) {
            const std::string_view digits = std::string_view(step.title).substr(*piece.bracket + 1);
            // The end is one short to leave out the "]". Digits too many for size_t produce an
            // error, and 0 is rejected as well; both get the same message.
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size() - 1, step.index);
            if (error != std::errc() || step.index == 0) {
                throw CliError::Usage("in the path '" + std::string(text) +
                                      "': '[N]' counts the records of one title from 1");
            }
            step.title.resize(*piece.bracket);
        }
        steps.push_back(std::move(step));
    }
    // The optional slashes at either end leave an empty step there.
    const Step none;
    // At most one empty step is dropped at each end, and a lone empty step is kept. "/Email//"
    // gives "", "Email", "", "" and ends as "Email", "".
    if (steps.size() > 1 && steps.front() == none)
        steps.erase(steps.begin());
    if (steps.size() > 1 && steps.back() == none)
        steps.pop_back();
    return steps;
}

std::string NodePath::Format(const std::vector<Step>& steps) {
    return Format(steps, steps.size());
}

std::string NodePath::Format(const std::vector<Step>& steps, std::size_t count) {
    // A count above the size is clamped, and a count of 0 gives "/" for the root.
    count = std::min(count, steps.size());
    std::string out = "/";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        AppendStep(out, steps[i]);
    }
    // A path ending in an empty title needs the trailing slash that Parse drops.
    if (count > 0 && steps[count - 1] == Step{})
        out += '/';
    return out;
}

// Control characters become \xHH, and "/" and "\" are always escaped. A "[" is escaped only where
// it starts the title's trailing "[digits]", the only place Parse would read one as an index.
void NodePath::AppendEscaped(std::string& out, std::string_view title) {
    const std::optional<std::size_t> index = IndexSuffixStart(title);
    const char* const start = title.data();
    TerminalText::ForEach(title, [&](std::string_view character, bool control, unsigned code) {
        static constexpr char kHex[] = "0123456789abcdef";
        if (control) {
            out += "\\x";
            out += kHex[code >> 4];
            out += kHex[code & 15];
            return;
        }
        const char c = character[0];
        // The byte offset of this character within the title is found by pointer difference and
        // compared with where the index suffix starts.
        if (c == '/' || c == '\\' ||
            (c == '[' && index && static_cast<std::size_t>(character.data() - start) == *index))
            out += '\\';
        out += character;
    });
}

// Whether char is signed or unsigned, a byte of 0x80 or more fails one of the two range tests, so
// any non-ASCII title is not plain.
bool NodePath::IsPlainTitle(std::string_view title) noexcept {
    for (const char c : title) {
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == '[')
            return false;
    }
    return true;
}

void NodePath::AppendStep(std::string& out, const Step& step) {
    AppendEscaped(out, step.title);
    if (step.index > 0)
        out += "[" + std::to_string(step.index) + "]";
}

}  // namespace quillock::cli
