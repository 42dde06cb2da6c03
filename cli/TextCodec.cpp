#include "cli/TextCodec.h"

#include <algorithm>

#include "cli/CliError.h"

namespace quillock::cli {
namespace {

// Every code page a password file is kept in is a Windows ANSI code page, and all of them agree
// with ASCII on its 128 characters: those texts, by far the most common, need no conversion.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string TextCodec::ToUtf8(std::string_view bytes) const {
    std::string out;
    AppendUtf8(out, bytes);
    return out;
}

void TextCodec::AppendUtf8(std::string& out, std::string_view bytes) const {
    if (IsAscii(bytes))
        out.append(bytes);
    else
        out += m_codePage.ToUtf8(bytes);
}

std::optional<std::string> TextCodec::TryToFile(std::string_view text) const {
    if (IsAscii(text))
        return std::string(text);
    if (!CodePage::IsValidUtf8(text))
        return std::string(text);
    return m_codePage.FromUtf8(text);
}

std::string TextCodec::ToFile(std::string_view text, std::string_view field) const {
    std::optional<std::string> bytes = TryToFile(text);
    if (!bytes) {
        throw CliError::Failure("cannot store the " + std::string(field) +
                                ": it holds a character that the file's code page (" +
                                m_codePage.name() + ") lacks");
    }
    return std::move(*bytes);
}

std::string TextCodec::PasswordToFile(std::string_view typed) const {
    std::optional<std::string> bytes = TryToFile(typed);
    return bytes ? std::move(*bytes) : std::string(typed);
}

}  // namespace quillock::cli
