// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "store/FormatTable.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"
#include "cli/commands/CommandSupport.h"
#include "export/XlsxWorkbook.h"
#include "store/Import.h"
#include "store/SecretString.h"

namespace quillock::cli {

using namespace support;

void Commands::Import(const ParsedArguments& args) {
    const std::string* qlk = args.Value("qlk");
    const std::string* csv = args.Value("csv");
    const std::string* tsv = args.Value("tsv");
    const std::string* from = args.Value("from");
    // Each set pointer adds one, so the sum is the number of sources given; none, or two or more,
    // are refused.
    if ((qlk != nullptr) + (csv != nullptr) + (tsv != nullptr) + (from != nullptr) != 1)
        throw CliError::Usage(
            "give one source: --from FILE, --qlk FILE, --csv FILE or --tsv FILE");
    if (from != nullptr)
        return ImportFormat(args);
    // The other sources have readers of their own and take no format id.
    if (args.Value("format") != nullptr)
        throw CliError::Usage("--format goes with --from");
    const Steps steps = NodePath::Parse(args.Value("into") ? *args.Value("into") : "");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const RecordTree& tree = file.tree();
    const NodeResolver resolver(tree, m_codec);
    TreeNode* target = resolver.Resolve(steps);
    // The target must be able to hold records; otherwise the command fails and names the path.
    CheckHoldsRecords(*target, steps, "can only be imported into");

    // Many records at once are more often a wrong file than a wish; --yes says it is a wish.
    std::size_t largeCount = 0;
    // The callback records the count for the refusal message and allows a large import only with
    // --yes.
    const LargeImportCheck confirmLarge = [&](std::size_t count) {
        largeCount = count;
        return args.Has("yes");
    };
    const std::size_t countBefore = tree.Count();
    ImportReport report;
    std::string source;
    if (qlk != nullptr) {
        source = *qlk;
        const std::string what = "Master password of " + TerminalText::Escaped(source);
        // The typed password is converted to the other file's legacy bytes and compared with its
        // stored master password.
        const PasswordPrompt prompt = [&](const FileSettings& other) {
            const SecretString typed = m_passwords.Read(what);
            const SecretString bytes(m_codec.PasswordToLegacyFile(typed.view()));
            return bytes.str() == other.masterPassword;
        };
        const SealedPasswordPrompt sealedPrompt =
            [&](const SealedPromptState& state) -> std::optional<SealedEntry> {
            // One failed attempt ends the import; there is no second prompt.
            if (state.failedAttempts > 0)
                return std::nullopt;
            // A sealed file's secrets are asked for as typed (UTF-8).
            return SealedEntry{m_passwords.Read(what), false};
        };
        report =
            ImportPasswordFile(source, file.session(), target, prompt, sealedPrompt, m_cipher,
                               confirmLarge);
        // A cancelled import exits with the wrong-password status before anything is saved.
        if (report.cancelled)
            throw CliError(kExitWrongPassword, source + ": Wrong password.");
    } else {
        source = csv != nullptr ? *csv : *tsv;
        // The separator follows the option: "," for --csv and a tab for --tsv.
        // UnmappableLines::Skip is passed along with the file's code page.
        report = ImportDelimitedFile(source, file.session(), target, csv != nullptr ? "," : "\t",
                                     m_codec.codePage(), UnmappableLines::Skip, confirmLarge);
    }
    if (report.largeImportDeclined) {
        throw CliError::Failure("'" + source + "' holds " + std::to_string(largeCount) +
                                " records; give --yes to import more than " +
                                std::to_string(kLargeImportThreshold) + " at once");
    }

    // The file is saved only when the record count changed.
    if (tree.Count() != countBefore)
        file.Save();

    const std::string shownSource = TerminalText::Escaped(source);
    std::string& out = m_out.text();
    out += "Imported " + std::to_string(report.itemsAdded) + " record(s) from '" + shownSource +
           "' into '" + NodePath::Format(steps) + "'.\n";
    for (const auto& skipped : report.skippedLines)
        out += "Skipped line " + std::to_string(skipped.line) + ": " + skipped.reason + "\n";
    if (report.misplacedRecords > 0) {
        out += std::to_string(report.misplacedRecords) + " record(s) of '" + shownSource +
               "' name a parent that is not in that file; they were imported with its top-level "
               "records.\n";
    }
    if (report.tooDeepRecords > 0) {
        out += std::to_string(report.tooDeepRecords) + " record(s) of '" + shownSource +
               "' would lie more than " + std::to_string(kMaxTreeDepth) +
               " levels deep; they were imported with its top-level records.\n";
    }
}

void Commands::Export(const ParsedArguments& args) {
    const std::string* name = args.Value("format");
    const InterchangeFormat* format = name != nullptr ? FormatTable::Find(*name) : nullptr;
    // A missing or unknown --format, and one that can only import, all get this one message.
    if (format == nullptr || !format->CanExport())
        throw CliError::Usage("give --format with one of: " + FormatTable::Ids(false));
    const bool spreadsheetSafe = args.Has("spreadsheet-safe");
    if (spreadsheetSafe && format->id != "csv")
        throw CliError::Usage("--spreadsheet-safe is for --format csv");
    // Workbooks take their own path and never reach ExportFormat, so --spreadsheet-safe has
    // already been refused for them.
    if (format->kind == InterchangeFormat::Kind::Workbook)
        return ExportWorkbook(args.Positional(0), args.Value("output"));
    ExportFormat(args.Positional(0), *format, args.Value("output"), spreadsheetSafe);
}

void Commands::ExportWorkbook(const std::string& path, const std::string* output) {
    // A workbook is a binary file full of passwords: never for a terminal or a pipe.
    if (output == nullptr || *output == "-")
        throw CliError::Usage("--format xlsx writes a file: give --output FILE.xlsx");
    std::error_code error;
    // The error_code form does not throw, so a path that does not exist yet gives a status for
    // which exists() is false, and it passes.
    const auto status = std::filesystem::status(*output, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw CliError::Usage("'" + *output + "' is not a regular file; give --output FILE.xlsx");

    // An output directory that cannot take the file fails before the password is asked for.
    // The file itself is made only once the password is known, so no half-made file waits
    // beside the output while the prompt does.
    std::filesystem::path directory = std::filesystem::path(*output).parent_path();
    // A bare file name such as "out.xlsx" has no parent path, so the current directory is checked
    // instead.
    if (directory.empty())
        directory = ".";
    // Creating a file in a directory needs both write and search permission on it, and access()
    // tests both.
    if (!std::filesystem::is_directory(directory, error) ||
        ::access(directory.c_str(), W_OK | X_OK) != 0) {
        throw CliError::Failure("cannot write '" + *output + "': '" + directory.string() +
                                "' is not a directory this user may write to");
    }

    LoadedFile file = Load(path, LoadedFile::Access::Read);
    // ExportTree returns false when the tree holds no records.
    if (!XlsxWorkbook::ExportTree(file.tree(), m_codec.codePage(), *output))
        throw CliError::Failure("'" + path + "' holds no records; there is nothing to export");
}

}  // namespace quillock::cli
