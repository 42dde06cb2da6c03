// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/CommandSupport.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "cli/CliError.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"

namespace quillock::cli::support {
namespace {

using Group = PasswordGenerator::Group;
// Helpers the verbs share: parsing numbers and custom field names, labelling custom fields for
// display, checking that a record may hold others, and turning command options into generator
// options layered over the remembered ones. kGroupOptions ties each option name to a generator
// group, so NamesGeneratorOption and GeneratorOptions read the same set of names.
constexpr std::pair<const char*, Group> kGroupOptions[] = {
    {"lower", Group::LowerCase}, {"upper", Group::UpperCase}, {"digits", Group::Digits},
    {"special", Group::Special}, {"space", Group::Space},
};

}  // namespace

std::optional<int> ParseNumber(std::string_view text, int min, int max) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars rejects an empty text, a leading "+" or space, and a value outside int; the end
    // check rejects trailing text, so "12x" gives nullopt.
    if (error != std::errc() || end != text.data() + text.size() || number < min || number > max)
        return std::nullopt;
    return number;
}

std::optional<std::size_t> CustomFieldIndex(std::string_view name) {
    // Takes a single digit from 1 to 4: "custom3" gives 2, while "custom0", "custom5" and
    // "custom10" give nullopt.
    if (name.size() == 7 && name.starts_with("custom") && name[6] >= '1' && name[6] <= '4')
        return static_cast<std::size_t>(name[6] - '1');
    return std::nullopt;
}

std::string ItemCustomLabel(const TreeNode& item, std::size_t i, const TextCodec& codec) {
    const TreeNode* parent = item.parent();
    // The label comes from the item's parent record; a parent for which isTop() is true, or no
    // parent at all, gives the default label. `i` must index customFields.
    const std::string* name =
        parent != nullptr && !parent->isTop() ? &parent->record().customFields[i] : nullptr;
    // The label is converted and escaped because it comes from the file; an empty label with i = 0
    // gives "Custom Field 1".
    return name == nullptr || name->empty() ? "Custom Field " + std::to_string(i + 1)
                                            : TerminalText::Escaped(codec.ToUtf8(*name));
}

void CheckHoldsRecords(const TreeNode& node, const Steps& steps, std::string_view action) {
    if (NodeResolver::HoldsRecords(node))
        return;
    // Any kind other than an item, the root or a category is reported as "not a category".
    const std::string what = node.kind() == NodeKind::Item ? "an item" : "not a category";
    throw CliError::Failure("'" + NodePath::Format(steps) + "' is " + what + "; records " +
                            std::string(action) + " the root or a category");
}

void ConfirmRepairIfAsked(LoadedFile& file, const ParsedArguments& args) {
    if (args.Has("repair"))
        file.ConfirmRepair();
}

bool NamesGeneratorOption(const ParsedArguments& args) {
    return args.Has("length") || args.Has("contains") ||
           std::any_of(std::begin(kGroupOptions), std::end(kGroupOptions),
                       [&](const auto& g) { return args.Has(g.first); });
}

PasswordGenerator::Options GeneratorOptions(const ParsedArguments& args,
                                            const PasswordGenerator::Options& remembered) {
    PasswordGenerator::Options options = remembered;
    if (std::any_of(std::begin(kGroupOptions), std::end(kGroupOptions),
                    [&](const auto& g) { return args.Has(g.first); })) {
        // Once any group is named, every group is set to whether it was named: with lower, upper
        // and digits remembered, "--special" alone leaves only special.
        for (const auto& [name, group] : kGroupOptions)
            options.Select(group, args.Has(name));
    }
    if (const std::string* contains = args.Value("contains"))
        options.contains = *contains;
    if (const std::string* length = args.Value("length")) {
        const std::optional<int> number = ParseNumber(*length, 0, PasswordGenerator::kMaxLength);
        if (!number) {
            throw CliError::Usage("--length takes a whole number up to " +
                                  std::to_string(PasswordGenerator::kMaxLength) + ", not '" +
                                  *length + "'");
        }
        options.length = *number;
    }
    if (const auto refusal = PasswordGenerator::Check(options)) {
        // Refusals other than a too-short length are passed on with the generator's own message.
        if (refusal->reason != PasswordGenerator::Refusal::Reason::BelowMinimum)
            throw CliError::Usage(refusal->message);
        // The dialog's message speaks of its "criteria"; this one of the options given.
        const int minimum = PasswordGenerator::MinimumLength(options);
        throw CliError::Usage("the length must be at least " + std::to_string(minimum) +
                              " here (one character of each group, plus the text of "
                              "--contains), not " +
                              std::to_string(options.length));
    }
    return options;
}

}  // namespace quillock::cli::support
