// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the companion's command-line parsing with arbitrary arguments: the input, split at NUL
// bytes, is a command's arguments (the first byte picks the command). Parsing may only fail with
// CliError. Every argument is also read as a record path: a path that parses must format to text
// without control characters that, for a UTF-8 path, parses back to the same steps; resolved in a
// small tree whose siblings share titles, it finds a record whose own path, as `ls` would print it,
// finds that record again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/NodePath.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"
#include "cli/TextCodec.h"
#include "store/CodePage.h"

namespace {

using namespace quillock;
using namespace quillock::cli;

PasswordNode Record(const std::string& title, NodeKind kind) {
    PasswordNode r;
    r.title = title;
    r.kind = kind;
    return r;
}

// R { Email { Gmail, Dup, Dup[1], Dup }, "a/b\c" { "" , "" }, "\x1b[2J" }, all in Windows-1252.
const RecordTree& SampleTree() {
    static RecordTree* tree = [] {
        auto* t = new RecordTree;
        TreeNode* r = t->Insert(nullptr, TVI_LAST, Record("R", NodeKind::Root));
        TreeNode* email = t->Insert(r, TVI_LAST, Record("Email", NodeKind::Category));
        for (const char* title : {"Gmail", "Dup", "Dup[1]", "Dup"})
            t->Insert(email, TVI_LAST, Record(title, NodeKind::Item));
        TreeNode* odd = t->Insert(r, TVI_LAST, Record("a/b\\c", NodeKind::Category));
        t->Insert(odd, TVI_LAST, Record("", NodeKind::Item));
        t->Insert(odd, TVI_LAST, Record("", NodeKind::Category));
        t->Insert(r, TVI_LAST, Record("\x1b[2J", NodeKind::Item));
        t->Insert(r, TVI_LAST, Record("Caf\xE9", NodeKind::Item));
        return t;
    }();
    return *tree;
}

// The path `ls` would give a record: each step's title and, where siblings share it, its index.
std::vector<NodePath::Step> PathOf(const TreeNode* node, const TextCodec& codec) {
    std::vector<NodePath::Step> steps;
    for (; node->parent() != nullptr && !node->parent()->isTop(); node = node->parent())
        steps.insert(steps.begin(),
                     {codec.ToUtf8(node->record().title), NodeResolver::SiblingIndex(*node)});
    return steps;
}

void CheckPath(const std::string& text) {
    std::vector<NodePath::Step> steps;
    try {
        steps = NodePath::Parse(text);
    } catch (const CliError& e) {
        if (e.status() != kExitUsage)
            __builtin_trap();
        return;
    }
    const std::string formatted = NodePath::Format(steps);
    // A stray byte (text in the file's code page rather than UTF-8) is written as the character
    // of that number, so only UTF-8 paths come back byte for byte.
    if (CodePage::IsValidUtf8(text) && NodePath::Parse(formatted) != steps)
        __builtin_trap();
    if (TerminalText::Escaped(formatted) != formatted)
        __builtin_trap();

    static const TextCodec codec(CodePage::Default());
    const NodeResolver resolver(SampleTree(), codec);
    const TreeNode* found = nullptr;
    try {
        found = resolver.Resolve(steps);
    } catch (const CliError& e) {
        if (e.status() != kExitFailure)
            __builtin_trap();
        return;
    }
    if (resolver.Resolve(PathOf(found, codec)) != found)
        __builtin_trap();
    std::string listed;
    resolver.AppendListName(listed, *found, NodeResolver::SiblingIndex(*found));
    if (TerminalText::Escaped(listed) != listed)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::vector<CommandSyntax> syntaxes = CommandLine::Syntaxes();
    const CommandSyntax& syntax = syntaxes[data[0] % syntaxes.size()];

    std::vector<std::string> args;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find('\0', start), rest.size());
        args.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }

    try {
        const ParsedArguments parsed = ArgumentParser(syntax).Parse(args);
        if (!parsed.help && (parsed.positionals.size() < syntax.minPositionals ||
                             parsed.positionals.size() > syntax.maxPositionals))
            __builtin_trap();
    } catch (const CliError& e) {
        if (e.status() != kExitUsage)
            __builtin_trap();
    }
    for (const std::string& arg : args)
        CheckPath(arg);
    return 0;
}
