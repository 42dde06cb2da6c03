// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "cli/commands/CommandSupport.h"
#include "store/FileLock.h"
#include "store/PasswordFile.h"
#include "store/PasswordStrength.h"
#include "store/SecretString.h"
#include "store/StoreError.h"

namespace quillock::cli {

using namespace support;

void Commands::Seal(const ParsedArguments& args) {
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    // A file not sealed yet is legacy; sealing it needs a hint answer that GuardsSealedFile
    // accepts, checked before anything is changed.
    const bool wasLegacy = !file.sealed();
    if (wasLegacy && !PasswordStrength::GuardsSealedFile(
                         m_codec.ToUtf8(file.settings().hintAnswer)))
        throw CliError::Failure(kWeakHintAnswer);
    // The new password is read with confirmation and converted to the file's text; without the
    // option a legacy file keeps its password and only gets the note below, while an already
    // sealed file is resealed quietly.
    if (args.Has("new-password-prompt")) {
        const SecretString typed = m_passwords.ReadNew("New password", "Passwords do not match.");
        file.SetMasterPassword(m_codec.ToFile(typed.view(), "new password"));
    } else if (wasLegacy) {
        const std::string shown = TerminalText::Escaped(file.path());
        std::fprintf(m_err,
                     "quillock-cli: note: '%s' is sealed with the master password it had; every "
                     "earlier unsealed copy of it (backups, synced or mailed copies) gives that "
                     "password away to anyone who has one. 'seal --new-password-prompt' sets a "
                     "new one as it seals.\n",
                     shown.c_str());
    }
    // Sealing again keeps parameters stronger than the standard ones, and raises weaker ones.
    file.session().SetSealParams(SealParams::Standard());
    // Parameters are set before sealing is switched on, and Save comes last, so the written file
    // has both.
    file.session().SetSealed(true);
    m_codec.FollowFile(true);
    file.Save();
}

void Commands::Unseal(const ParsedArguments& args) {
    const std::string& output = args.Positional(1);
    std::error_code error;
    // symlink_status looks at the link itself, so even a dangling link at the output path counts
    // as existing; a status error leaves the path treated as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(output, error)))
        throw CliError::Failure("'" + output + "' " + kExistsAlready);
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    // Whether the file was sealed is read before SetSealed(false) changes it, for the closing
    // note.
    const bool wasSealed = file.sealed();
    try {
        // The texts go to the settings' code page; one it lacks stops the command, naming the
        // record, the field and the character, before anything is written.
        file.session().SetSealed(false);
    } catch (const StoreError& e) {
        throw CliError::Failure("cannot store '" + file.path() + "' unsealed: " + e.detail() +
                                "; change it first, or keep the file sealed");
    }
    m_codec.FollowFile(false);
    try {
        // The lock on the output is held only while the new file is written; AlreadyExists from
        // the writer, as when the path appears after the first check, gets the same message, and
        // other store errors pass on unchanged.
        const FileLock lock(output);
        WriteNewPasswordFile(output, file.tree(), file.settings(), WriteOptions{}, m_cipher);
    } catch (const StoreError& e) {
        if (e.code() == StoreError::Code::AlreadyExists)
            throw CliError::Failure("'" + output + "' " + kExistsAlready);
        throw;
    }
    const std::string shown = TerminalText::Escaped(output);
    std::fprintf(m_err,
                 "quillock-cli: warning: '%s' is not sealed: anyone who has it can read every "
                 "password in it, without the master password; delete it once the other program "
                 "is done with it\n",
                 shown.c_str());
    if (wasSealed) {
        std::fprintf(m_err,
                     "quillock-cli: note: the records' identities and change times, which "
                     "merging copies of a sealed file uses, are not kept in '%s'\n",
                     shown.c_str());
    }
}

}  // namespace quillock::cli
