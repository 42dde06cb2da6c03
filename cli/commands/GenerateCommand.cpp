// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "cli/commands/CommandSupport.h"
#include "store/GeneratorSettings.h"
#include "store/PasswordGenerator.h"
#include "store/PasswordStrength.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"

namespace quillock::cli {

using namespace support;

// The choice is read from the default settings file; a key that is absent reads as an empty
// string, which is left to GeneratorSettings::Read.
PasswordGenerator::Options Commands::RememberedGeneratorOptions() {
    const SettingsFile settings = SettingsFile::Load(SettingsFile::DefaultPath());
    return GeneratorSettings::Read([&](const SettingKey& key) {
        return settings.Value(key.section, key.name).value_or(std::string());
    });
}

void Commands::RememberGeneratorOptions(const PasswordGenerator::Options& used) {
    // The --contains text is never remembered: it is cleared from the copy before both the
    // comparison and the write.
    PasswordGenerator::Options kept = used;
    kept.contains.clear();
    const auto values = [](const PasswordGenerator::Options& options) {
        std::vector<std::string> texts;
        for (const auto& entry : GeneratorSettings::Entries(options))
            texts.push_back(entry.second);
        return texts;
    };
    // The settings file is written only for a new choice.
    if (values(RememberedGeneratorOptions()) == values(kept))
        return;
    try {
        // Only a StoreError is turned into a warning here; other exceptions pass through.
        SettingsFile::Update(SettingsFile::DefaultPath(), GeneratorSettings::Entries(kept));
    } catch (const StoreError& e) {
        // The passwords are made; only the choice for next time is lost.
        const std::string shown = TerminalText::Escaped(e.what());
        std::fprintf(m_err, "quillock-cli: warning: the generator's choice was not kept: %s\n",
                     shown.c_str());
    }
}

void Commands::Generate(const ParsedArguments& args) {
    const PasswordGenerator::Options options = GeneratorOptions(args, RememberedGeneratorOptions());
    int count = 1;
    if (const std::string* text = args.Value("count")) {
        // The count must lie in 1..kMaxGenerateCount; without --count one password is made.
        const std::optional<int> number = ParseNumber(*text, 1, kMaxGenerateCount);
        if (!number) {
            throw CliError::Usage("the count must be a whole number from 1 to " +
                                  std::to_string(kMaxGenerateCount));
        }
        count = *number;
    }

    const bool strength = args.Has("strength");
    PasswordGenerator generator;
    for (int i = 0; i < count; ++i) {
        const std::string password = generator.Generate(options);
        std::string& out = m_out.text();
        out += password;
        if (strength) {
            const PasswordStrength estimate = PasswordStrength::Estimate(password);
            char bits[32];
            // With --strength each line becomes the password, a tab, the estimated bits with one
            // decimal, a tab, and the rating's name.
            std::snprintf(bits, sizeof bits, "\t%.1f\t", estimate.bits());
            out += bits;
            out += estimate.ratingName();
        }
        out += '\n';
        m_out.Collected();
    }
    // The choice is remembered only after every password has been written out.
    RememberGeneratorOptions(options);
}

}  // namespace quillock::cli
