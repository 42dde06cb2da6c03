// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ArgumentParser.h"

#include <algorithm>

#include "cli/CliError.h"

namespace quillock::cli {

// Returns the last value stored for the option, or null when the option was never added. A flag is
// stored with an empty string, so for a given flag this returns a pointer to "" rather than null;
// use Has to test for a flag.
const std::string* ParsedArguments::Value(std::string_view option) const {
    const auto it = m_values.find(option);
    return it == m_values.end() || it->second.empty() ? nullptr : &it->second.back();
}

// The static empty vector lets an absent option return a reference that stays valid after the
// call, without adding an entry to m_values.
const std::vector<std::string>& ParsedArguments::Values(std::string_view option) const {
    static const std::vector<std::string> kNone;
    const auto it = m_values.find(option);
    return it == m_values.end() ? kNone : it->second;
}

// A linear scan of the command's options in table order; the first option with that exact name
// wins, so a repeated name in the syntax hides later ones.
const OptionSyntax* ArgumentParser::FindLong(std::string_view name) const {
    const auto it = std::find_if(m_syntax.options.begin(), m_syntax.options.end(),
                                 [&](const OptionSyntax& o) { return o.name == name; });
    return it == m_syntax.options.end() ? nullptr : &*it;
}

// Options without a short form have shortName 0, so they match only a NUL character.
const OptionSyntax* ArgumentParser::FindShort(char name) const {
    const auto it = std::find_if(m_syntax.options.begin(), m_syntax.options.end(),
                                 [&](const OptionSyntax& o) { return o.shortName == name; });
    return it == m_syntax.options.end() ? nullptr : &*it;
}

void ArgumentParser::Fail(const std::string& message) const {
    throw CliError::Usage(message + "; see 'quillock-cli " + m_syntax.name + " --help'");
}

// The first loop only looks for help, and it stops at "--" so that a "--help" after it stays a
// positional argument.
ParsedArguments ArgumentParser::Parse(const std::vector<std::string>& args) const {
    // Help wins over everything else, so "--help" works on an otherwise broken command line.
    ParsedArguments parsed;
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" or an empty string is a positional argument, as is every argument after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const OptionSyntax* option = nullptr;
        std::string shown = arg;
        std::string value;
        bool hasInlineValue = false;
        // The name is split at the first '=', so "--field=a=b" gives the option "field" the value
        // "a=b"; shown keeps only "--field", so error messages leave the value out.
        if (arg[1] == '-') {
            std::string_view name = std::string_view(arg).substr(2);
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                value = std::string(name.substr(eq + 1));
                hasInlineValue = true;
                name = name.substr(0, eq);
                shown = "--" + std::string(name);
            }
            option = FindLong(name);
        } else if (arg.size() == 2) {
            option = FindShort(arg[1]);
        }
        if (option == nullptr)
            Fail("unknown option '" + shown + "' for '" + m_syntax.name + "'");

        // The next argument is taken as the value even when it starts with '-', so "--notes -x"
        // sets the notes to "-x".
        if (option->takesValue && !hasInlineValue) {
            if (i + 1 == args.size())
                Fail("option '" + shown + "' needs a value");
            value = args[++i];
        } else if (!option->takesValue && hasInlineValue) {
            Fail("option '" + shown + "' takes no value");
        }
        // The check uses the long name, so "-y" followed by "--yes" also counts as a repeat.
        if (!option->repeatable && parsed.Has(option->name))
            Fail("option '--" + option->name + "' given more than once");
        // A flag is stored with an empty value, so Has and Values also see flags.
        parsed.Add(option->name, std::move(value));
    }

    // For example, with at most 2 positionals and "a b c" given, the error names 'c', at index 2;
    // a count that is too low gets the usage text instead.
    const std::size_t count = parsed.positionals.size();
    if (count < m_syntax.minPositionals || count > m_syntax.maxPositionals) {
        if (count > m_syntax.maxPositionals)
            Fail("unexpected argument '" + parsed.positionals[m_syntax.maxPositionals] + "'");
        Fail("'" + m_syntax.name + "' takes " + m_syntax.positionalsUsage);
    }
    return parsed;
}

}  // namespace quillock::cli
