// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::cli {

// One option a command takes: "--name" (and "-x" when it has a short form), either a flag or an
// option with a value ("--name VALUE" or "--name=VALUE").
struct OptionSyntax {
    std::string name;  // without the dashes
    char shortName = 0;
    bool takesValue = false;
    bool repeatable = false;
};

// What a command takes: its options and how many positional arguments.
struct CommandSyntax {
    std::string name;
    std::vector<OptionSyntax> options;
    std::size_t minPositionals = 0;
    std::size_t maxPositionals = 0;
    std::string positionalsUsage;  // "FILE PATH", for the error on a wrong count
};

// The arguments of one command once parsed.
class ParsedArguments {
  public:
    bool help = false;
    std::vector<std::string> positionals;

    bool Has(std::string_view option) const { return m_values.find(option) != m_values.end(); }
    // The value of an option given once; null when it was not given.
    const std::string* Value(std::string_view option) const;
    // Every value of a repeatable option, in command-line order; flags have empty values.
    const std::vector<std::string>& Values(std::string_view option) const;
    const std::string& Positional(std::size_t i) const { return positionals.at(i); }
    std::string PositionalOr(std::size_t i, std::string fallback) const {
        return i < positionals.size() ? positionals[i] : std::move(fallback);
    }

    void Add(const std::string& option, std::string value) {
        m_values[option].push_back(std::move(value));
    }

  private:
    std::map<std::string, std::vector<std::string>, std::less<>> m_values;
};

// Parses the arguments after the command name. Options and positional arguments may come in any
// order; "--" ends the options, so a path starting with "-" can still be given. "-h" and "--help"
// set `help` and skip every other check. Throws CliError (usage) for an unknown option, a
// missing value, a flag given a value, an option repeated that may not be, or a wrong count of
// positional arguments.
class ArgumentParser {
  public:
    explicit ArgumentParser(const CommandSyntax& syntax) : m_syntax(syntax) {}

    ParsedArguments Parse(const std::vector<std::string>& args) const;

  private:
    const OptionSyntax* FindLong(std::string_view name) const;
    const OptionSyntax* FindShort(char name) const;
    [[noreturn]] void Fail(const std::string& message) const;

    const CommandSyntax& m_syntax;
};

}  // namespace quillock::cli
