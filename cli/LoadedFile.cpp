// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LoadedFile.h"

#include "cli/CliError.h"
#include "cli/TerminalText.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/Secrets.h"

namespace quillock::cli {

// Opens the file through the session with two prompt callbacks, one for legacy files and one for
// sealed files, then writes to `warnings` what the read had to mend. The order matters: the code
// page and the codec's file-following are set before Open, and file-following is set again from
// the session's sealed state once Open returns.
LoadedFile::LoadedFile(std::string path, Access access, PasswordInput& passwords,
                       const TextCodec& codec, const FieldCipher& cipher, std::FILE* warnings)
    : m_warnings(warnings), m_session(cipher) {
    // The legacy prompt converts the typed password to the file's code page and compares it with
    // the master password read from the file. Both the typed text and its converted bytes are held
    // as SecretString.
    const PasswordPrompt prompt = [&](const FileSettings& file) {
        const SecretString typed = passwords.Read("Master password");
        const SecretString bytes(codec.PasswordToFile(typed.view()));
        return bytes.str() == file.masterPassword;
    };
    // One attempt, as for a legacy file: a wrong password ends the command.
    const SealedPasswordPrompt sealedPrompt =
        [&](const SealedPromptState& state) -> std::optional<SealedEntry> {
        // Any failed attempt ends the prompting with nullopt, so a sealed file gets exactly one
        // try, like a legacy one.
        if (state.failedAttempts > 0)
            return std::nullopt;
        // A sealed file's secrets are asked for as typed (UTF-8).
        return SealedEntry{passwords.Read("Master password"), false};
    };
    // Set before Open, so that the legacy prompt and the read both convert with the configured
    // code page.
    m_session.SetCodePage(codec.legacyCodePage());
    codec.FollowFile(false);
    const ReadResult result =
        m_session.Open(path, prompt, sealedPrompt,
                       access == Access::Write ? FileSession::Access::Write
                                               : FileSession::Access::ReadOnly);
    // A Cancelled read is reported as a wrong password, with its own exit status and the path in
    // the message.
    if (result.status == ReadStatus::Cancelled)
        throw CliError(kExitWrongPassword, path + ": Wrong password.");
    codec.FollowFile(m_session.IsSealed());
    // A sealed file is saved with the cost it was read with, so the key that unlocked it serves
    // every save; only `seal` raises a cheaper one to the standard cost.
    if (result.format.sealed)
        m_session.SetSealParams(result.format.params);
    // Escaped once here and reused by every warning below.
    const std::string shown = TerminalText::Escaped(path);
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
    // Only damage findings mark the file as damaged and block Save. Misplaced and too-deep records
    // are warned about but leave the file saveable.
    m_damaged = !result.damage.empty();
    if (result.tooDeepRecords > 0) {
        std::fprintf(warnings,
                     "quillock-cli: warning: %zu record(s) of '%s' lie more than %zu levels deep; "
                     "they were put at the top level, beside the root, with the records below "
                     "them\n",
                     result.tooDeepRecords, shown.c_str(), kMaxTreeDepth);
    }
}

// Copies the settings, wipes the old password in the copy before overwriting it, and applies the
// result as one named edit, so the change goes through the session like any other edit.
void LoadedFile::SetMasterPassword(const std::string& password) {
    FileSettings settings = m_session.Settings();
    WipeString(settings.masterPassword);
    settings.masterPassword = password;
    m_session.Apply(Edit::SetSettings(std::move(settings)).Named("Change Password"));
}

// Both refusals come before anything is written: first damage without --repair, then a path that
// has turned into a symbolic link. The permission warning is printed only after the save has gone
// through.
void LoadedFile::Save() {
    const std::string shown = TerminalText::Escaped(m_session.Path());
    if (m_damaged && !m_repairConfirmed) {
        throw CliError(kExitFailure,
                       "'" + shown +
                           "' was read with damage (see the warnings above); nothing was saved "
                           "over it. Run the command again with --repair to save what was read "
                           "in its place, or keep a copy of the file first.");
    }
    if (m_session.PathBecameLink()) {
        throw CliError(kExitFailure,
                       "'" + shown +
                           "' was replaced by a symbolic link since it was read; nothing was "
                           "written through it.");
    }
    // Reaching this point means the file was either undamaged or confirmed for repair, so the
    // session is told unconditionally.
    m_session.ConfirmRepair();
    m_session.Save();
    if (IsReadableByOthers(m_session.Path())) {
        std::fprintf(m_warnings,
                     "quillock-cli: warning: '%s' can be read by other users; 'chmod 600' on it "
                     "keeps it to you alone\n",
                     shown.c_str());
    }
}

}  // namespace quillock::cli
