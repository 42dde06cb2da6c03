// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TextCodec.h"

#include "cli/CliError.h"

namespace quillock::cli {
// Converts text between the command line's UTF-8 and the open file's bytes, choosing the encoding
// through codePage(), so a sealed file uses UTF-8 and a legacy one uses the settings' code page.
std::string TextCodec::ToUtf8(std::string_view bytes) const {
    std::string out;
    AppendUtf8(out, bytes);
    return out;
}

void TextCodec::AppendUtf8(std::string& out, std::string_view bytes) const {
    codePage().AppendAsUtf8(out, bytes);
}

std::optional<std::string> TextCodec::TryToFile(std::string_view text) const {
    if (!CodePage::IsValidUtf8(text))
        return m_sealed ? std::nullopt : std::optional<std::string>(text);
    return codePage().FromUtf8(text);
}

std::string TextCodec::ToFile(std::string_view text, std::string_view field) const {
    std::optional<std::string> bytes = TryToFile(text);
    if (!bytes) {
        if (m_sealed) {
            throw CliError::Failure("cannot store the " + std::string(field) +
                                    ": it is not valid UTF-8");
        }
        // Asks the legacy code page for the character it cannot hold; U+FFFD is described when it
        // names none.
        const std::optional<char32_t> c = m_codePage.FirstUnfit(text);
        throw CliError::Failure(
            "cannot store the " + std::string(field) + ": it holds the character " +
            CodePage::Describe(c.value_or(U'\uFFFD')) + ", which the file's code page (" +
            m_codePage.name() + ") lacks; 'seal' the file to store any character");
    }
    return std::move(*bytes);
}

std::string TextCodec::PasswordToFile(std::string_view typed) const {
    std::optional<std::string> bytes = TryToFile(typed);
    return bytes ? std::move(*bytes) : std::string(typed);
}

std::string TextCodec::PasswordToLegacyFile(std::string_view typed) const {
    if (!CodePage::IsValidUtf8(typed))
        return std::string(typed);
    // Uses the settings' code page even while a sealed file is followed, unlike TryToFile.
    std::optional<std::string> bytes = m_codePage.FromUtf8(typed);
    return bytes ? std::move(*bytes) : std::string(typed);
}

}  // namespace quillock::cli
