#include "cli/LoadedFile.h"

#include "cli/CliError.h"
#include "store/PasswordFile.h"

namespace quillock::cli {

LoadedFile::LoadedFile(std::string path, PasswordInput& passwords, const TextCodec& codec,
                       const FieldCipher& cipher, std::FILE* warnings)
    : m_path(std::move(path)), m_cipher(cipher) {
    const PasswordPrompt prompt = [&](const FileSettings& file) {
        return codec.PasswordToFile(passwords.Read("Master password")) == file.masterPassword;
    };
    const ReadResult result = ReadPasswordFile(m_path, m_tree, m_settings, prompt, m_cipher);
    if (result.status == ReadStatus::Cancelled)
        throw CliError(kExitWrongPassword, "Wrong password.");
    if (result.misplacedRecords > 0) {
        std::fprintf(warnings,
                     "quillock-cli: warning: %zu record(s) of '%s' name a parent that is not in "
                     "the file; they were put at the top level, beside the root\n",
                     result.misplacedRecords, m_path.c_str());
    }
}

void LoadedFile::Save() const {
    WritePasswordFile(m_path, m_tree, m_settings, m_cipher);
}

}  // namespace quillock::cli
