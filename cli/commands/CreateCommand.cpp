// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/commands/CommandSupport.h"
#include "store/FileSession.h"
#include "store/PasswordStrength.h"
#include "store/SecretString.h"
#include "store/StoreError.h"

namespace quillock::cli {

using namespace support;

void Commands::Create(const ParsedArguments& args) {
    const std::string& path = args.Positional(0);
    if (args.Has("hint-answer") && args.Has("hint-answer-prompt"))
        throw CliError::Usage("give either --hint-answer or --hint-answer-prompt");
    if (args.Has("legacy") && args.Has("sealed"))
        throw CliError::Usage("give either --legacy or --sealed");
    // A new file's texts are in its own encoding: UTF-8 unless it is to be legacy.
    m_codec.FollowFile(!args.Has("legacy"));
    const std::string* givenQuestion = args.Value("hint-question");
    const std::string* givenAnswer = args.Value("hint-answer");
    // A question without an answer would offer a recovery that cannot work.
    if (givenQuestion != nullptr && !givenQuestion->empty() && !args.Has("hint-answer-prompt") &&
        (givenAnswer == nullptr || givenAnswer->empty()))
        throw CliError::Usage(
            "a hint question needs its answer: give --hint-answer-prompt (or --hint-answer)");
    const std::string question = m_codec.ToFile(
        args.Value("hint-question") ? *args.Value("hint-question") : "", "hint question");
    SecretString answer(
        m_codec.ToFile(args.Value("hint-answer") ? *args.Value("hint-answer") : "", "hint answer"));

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        throw CliError::Failure("'" + path + "' " + kExistsAlready);

    const SecretString first = m_passwords.Read("New password");
    const SecretString second = m_passwords.Read("Confirm password");
    if (!(first == second))
        throw CliError::Failure("Passwords do not match.");
    const SecretString password(m_codec.ToFile(first.view(), "new password"));
    if (args.Has("hint-answer-prompt")) {
        const SecretString typed = m_passwords.ReadNew("Hint answer", "Hint answers do not match.");
        answer = SecretString(m_codec.ToFile(typed.view(), "hint answer"));
        if (answer.view().empty() && !question.empty())
            throw CliError::Failure("The hint question needs an answer.");
    }
    if (args.Has("sealed") && !PasswordStrength::GuardsSealedFile(m_codec.ToUtf8(answer.view())))
        throw CliError::Failure(kWeakHintAnswer);

    FileSession session(m_cipher);
    session.SetCodePage(m_codec.legacyCodePage());
    try {
        // Sealed unless asked otherwise: a legacy file can be read by anyone who has a copy.
        session.Create(path, password.str(), question, answer.str(), kNewRootTitle,
                       !args.Has("legacy"), true);
    } catch (const StoreError& e) {
        // Another program made the file since the check above.
        if (e.code() == StoreError::Code::AlreadyExists)
            throw CliError::Failure("'" + path + "' " + kExistsAlready);
        throw;
    }
}

}  // namespace quillock::cli
