#include "cli/LoadedFile.h"

#include <algorithm>

#include "cli/CliError.h"
#include "cli/TerminalText.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/Secrets.h"

namespace quillock::cli {

LoadedFile::LoadedFile(std::string path, Access access, PasswordInput& passwords,
                       const TextCodec& codec, const FieldCipher& cipher, std::FILE* warnings)
    : m_path(std::move(path)), m_cipher(cipher), m_warnings(warnings) {
    if (access == Access::Write)
        m_lock.emplace(m_path);
    const PasswordPrompt prompt = [&](const FileSettings& file) {
        const SecretString typed = passwords.Read("Master password");
        const SecretString bytes(codec.PasswordToFile(typed.view()));
        return bytes.str() == file.masterPassword;
    };
    // One attempt, as for a legacy file: a wrong password ends the command.
    const SealedPasswordPrompt sealedPrompt =
        [&](const SealedPromptState& state) -> std::optional<SealedEntry> {
        if (state.failedAttempts > 0)
            return std::nullopt;
        const SecretString typed = passwords.Read("Master password");
        return SealedEntry{SecretString(codec.PasswordToFile(typed.view())), false};
    };
    m_wasLink = IsSymbolicLink(m_path);
    const ReadResult result =
        ReadPasswordFile(m_path, m_tree, m_settings, prompt, sealedPrompt, m_cipher, &m_keys);
    m_format = result.format;
    if (result.status == ReadStatus::Cancelled)
        throw CliError(kExitWrongPassword, m_path + ": Wrong password.");
    const std::string shown = TerminalText::Escaped(m_path);
    if (result.misplacedRecords > 0) {
        std::fprintf(warnings,
                     "quillock-cli: warning: %zu record(s) of '%s' name a parent that is not in "
                     "the file; they were put at the top level, beside the root\n",
                     result.misplacedRecords, shown.c_str());
    }
    for (const std::string& finding : result.damage) {
        std::fprintf(warnings, "quillock-cli: warning: '%s' is damaged: %s\n", shown.c_str(),
                     TerminalText::Escaped(finding).c_str());
    }
    m_damaged = !result.damage.empty();
    if (result.tooDeepRecords > 0) {
        std::fprintf(warnings,
                     "quillock-cli: warning: %zu record(s) of '%s' lie more than %zu levels deep; "
                     "they were put at the top level, beside the root, with the records below "
                     "them\n",
                     result.tooDeepRecords, shown.c_str(), kMaxTreeDepth);
    }
}

LoadedFile::~LoadedFile() {
    WipeSecrets(m_settings);
}

void LoadedFile::SetSealed(bool sealed) {
    // Sealing again keeps parameters stronger than the standard ones, and raises weaker ones.
    if (sealed) {
        const SealParams standard = SealParams::Standard();
        const SealParams old = m_format.sealed ? m_format.params : standard;
        m_format.params = {std::max(old.opsLimit, standard.opsLimit),
                           std::max(old.memLimit, standard.memLimit)};
    }
    m_format.sealed = sealed;
}

void LoadedFile::SetMasterPassword(const std::string& password) {
    WipeString(m_settings.masterPassword);
    m_settings.masterPassword = password;
    m_keys.Forget(SealedFile::Secret::Password);
}

void LoadedFile::Save() const {
    const std::string shown = TerminalText::Escaped(m_path);
    if (m_damaged && !m_repairConfirmed) {
        throw CliError(kExitFailure,
                       "'" + shown +
                           "' was read with damage (see the warnings above); nothing was saved "
                           "over it. Run the command again with --repair to save what was read "
                           "in its place, or keep a copy of the file first.");
    }
    if (!m_wasLink && IsSymbolicLink(m_path)) {
        throw CliError(kExitFailure,
                       "'" + shown +
                           "' was replaced by a symbolic link since it was read; nothing was "
                           "written through it.");
    }
    WriteOptions format = m_format;
    format.keys = &m_keys;
    WritePasswordFile(m_path, m_tree, m_settings, format, m_cipher);
    if (IsReadableByOthers(m_path)) {
        std::fprintf(m_warnings,
                     "quillock-cli: warning: '%s' can be read by other users; 'chmod 600' on it "
                     "keeps it to you alone\n",
                     shown.c_str());
    }
}

}  // namespace quillock::cli
