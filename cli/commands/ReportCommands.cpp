// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/NodeResolver.h"
#include "cli/commands/CommandSupport.h"
#include "store/BreachedList.h"
#include "store/HealthCheck.h"
#include "store/SecretString.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"

namespace quillock::cli {

using namespace support;

namespace {

// The path of a record as `ls` and `find` name it, with an index where siblings share a title.
std::string PathOf(const TreeNode& node, const TreeNode& root, const TextCodec& codec) {
    // Steps are gathered leaf first, stopping at the resolver's root or at a node with no parent,
    // so neither of those ever contributes a title; the reverse then puts them outermost first.
    // For an item B inside category A, the loop yields B then A, and the formatted path reads A
    // before B.
    Steps path;
    for (const TreeNode* n = &node; n != &root && n->parent() != nullptr; n = n->parent())
        path.push_back({codec.ToUtf8(n->record().title), NodeResolver::SiblingIndex(*n)});
    std::reverse(path.begin(), path.end());
    return NodePath::Format(path);
}

}  // namespace

void Commands::Report(const ParsedArguments& args) {
    // The list is opened before the password is asked for, so a wrong path fails at once.
    std::optional<BreachedList> breached;
    if (const std::string* list = args.Value("breached")) {
        try {
            // invalid_argument from opening the list becomes a plain failure carrying its message.
            breached.emplace(*list);
        } catch (const std::invalid_argument& e) {
            throw CliError::Failure(e.what());
        }
    }
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    // An empty tree prints nothing and leaves the exit status as it was.
    if (file.tree().Empty())
        return;
    const TreeNode* root = NodeResolver(file.tree(), m_codec).Root();
    const std::vector<HealthEntry> entries = HealthCheck::Collect(file.tree(), m_codec.codePage());
    const HealthReport report = HealthCheck::Run(entries, breached ? &*breached : nullptr);
    // Only where, never what: no line holds a password.
    for (const HealthFinding& finding : report.findings) {
        std::string& out = m_out.text();
        out += HealthCheck::ProblemName(finding.problem);
        // finding.entries are indices into entries, which must outlive the report; each involved
        // record adds one tab-separated path to the same line.
        for (const std::size_t entry : finding.entries) {
            out += '\t';
            out += PathOf(*entries[entry].node, *root, m_codec);
        }
        if (finding.problem == HealthProblem::Breached)
            out += "\t" + std::to_string(finding.breaches);
        out += '\n';
        m_out.Collected();
    }
    // Any finding at all sets kExitFindings; an empty tree has already returned with none.
    if (!report.findings.empty())
        m_exitStatus = kExitFindings;
}

void Commands::Totp(const ParsedArguments& args) {
    std::time_t now = std::time(nullptr);
    if (const std::string* at = args.Value("at")) {
        // from_chars must consume the whole text and give zero or more: "90" passes, "12x" stops
        // at the x and fails the end check, "-5" parses but fails the sign check, and a value
        // beyond long long sets an error.
        long long seconds = -1;
        const auto [end, error] = std::from_chars(at->data(), at->data() + at->size(), seconds);
        if (error != std::errc() || end != at->data() + at->size() || seconds < 0)
            throw CliError::Usage("--at takes a time in seconds since 1970-01-01 UTC, not '" + *at +
                                  "'");
        now = static_cast<std::time_t>(seconds);
    }
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const TreeNode* node = NodeResolver(file.tree(), m_codec).Resolve(steps);
    // Messages name the path as the parsed steps format it, not as it was typed.
    const std::string shownPath = NodePath::Format(steps);
    // Only items carry one-time codes; a category or the root stops here.
    if (node->kind() != NodeKind::Item)
        throw CliError::Failure("'" + shownPath +
                                "' is not an item; one-time codes belong to items");
    const std::optional<SecretString> address = TotpField::Find(*node);
    if (!address) {
        throw CliError::Failure("'" + shownPath +
                                "' has no one-time code: give its category a custom field named "
                                "TOTP holding an otpauth:// address, or put the address on a "
                                "line of its notes");
    }
    SecretString text;
    // The address is converted from the file's text into UTF-8 inside a SecretString before it is
    // parsed.
    m_codec.AppendUtf8(text.mutableStr(), address->view());
    try {
        // A malformed address throws invalid_argument, reported with the item's path in front.
        const TotpSettings settings = TotpSettings::FromUri(text.view());
        m_out.Append(settings.CodeAt(now) + "\n");
    } catch (const std::invalid_argument& e) {
        throw CliError::Failure("'" + shownPath + "': " + e.what());
    }
}

}  // namespace quillock::cli
