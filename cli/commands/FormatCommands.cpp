// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's verbs over the store's table of formats: import --from, export in a format
// the store writes, and the list of formats.
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/NodePath.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"
#include "store/AtomicFile.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/QuillockCsv.h"
#include "store/StoreError.h"

namespace quillock::cli {

// Each line is the id padded to 16 columns, then the directions padded to 16, then the name and
// extensions; resize also cuts any longer text to 16. A "csv" format that imports and exports
// gives "csv" plus 13 blanks and "import, export" plus 2 blanks.
void Commands::Formats(const ParsedArguments&) {
    std::string& out = m_out.text();
    for (const InterchangeFormat& format : FormatTable::All()) {
        std::string id(format.id);
        id.resize(16, ' ');
        std::string ways = format.CanImport() && format.CanExport() ? "import, export"
                           : format.CanImport()                     ? "import"
                                                                    : "export";
        ways.resize(16, ' ');
        out += id + ways + std::string(format.name) + " (";
        // The first extension is preceded by "." alone and each later one by ", .", giving "(.csv,
        // .txt)" for two extensions.
        for (std::size_t i = 0; i < format.extensions.size(); ++i)
            out += (i ? ", ." : ".") + std::string(format.extensions[i]);
        out += ")\n";
    }
}

void Commands::AskOtherFilePasswords(FormatImportSource& source) {
    const std::string what = "Master password of " + TerminalText::Escaped(source.path);
    // The typed password is converted to the other file's legacy bytes and compared with its
    // stored master password, so only an exact byte match returns true.
    source.prompt = [this, what](const FileSettings& other) {
        const SecretString typed = m_passwords.Read(what);
        const SecretString bytes(m_codec.PasswordToLegacyFile(typed.view()));
        return bytes.str() == other.masterPassword;
    };
    // After one failed attempt this returns no entry, so a wrong password for a sealed file ends
    // the import instead of asking again. The password is passed on as typed.
    source.sealedPrompt = [this, what](const SealedPromptState& state) -> std::optional<SealedEntry> {
        if (state.failedAttempts > 0)
            return std::nullopt;
        return SealedEntry{m_passwords.Read(what), false};
    };
    // The lambdas capture `this`, so `source` must not be used once this Commands object is gone.
    source.cipher = &m_cipher;
}

void Commands::ImportFormat(const ParsedArguments& args) {
    FormatImportSource source;
    source.path = *args.Value("from");
    // Without --format, `source.format` is not set here, and the report later names the format
    // that was used.
    if (const std::string* id = args.Value("format")) {
        source.format = FormatTable::Find(*id);
        if (source.format == nullptr || !source.format->CanImport())
            throw CliError::Usage("unknown format '" + *id + "'; import takes " +
                                  FormatTable::Ids(true));
    }
    const std::vector<NodePath::Step> steps = NodePath::Parse(args.Value("into") ? *args.Value("into") : "");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    // --repair is confirmed on the loaded file before anything is changed.
    if (args.Has("repair"))
        file.ConfirmRepair();
    const RecordTree& tree = file.tree();
    const NodeResolver resolver(tree, m_codec);
    TreeNode* target = resolver.Resolve(steps);
    if (!NodeResolver::HoldsRecords(*target))
        throw CliError::Failure("'" + NodePath::Format(steps) +
                                "' is an item; records can only be imported into the root or a "
                                "category");

    std::size_t largeCount = 0;
    // The callback records the count it was asked about, for the refusal message below, and allows
    // a large import only with --yes.
    source.confirmLarge = [&](std::size_t count) {
        largeCount = count;
        return args.Has("yes");
    };
    AskOtherFilePasswords(source);
    source.codePage = &m_codec.codePage();

    // The count taken before the import decides whether there is anything to save; an import that
    // added nothing leaves the file untouched.
    const std::size_t countBefore = tree.Count();
    const ImportReport report = ImportFormatFile(source, file.session(), target);
    if (report.cancelled)
        throw CliError(kExitWrongPassword, source.path + ": Wrong password.");
    if (report.largeImportDeclined)
        throw CliError::Failure("'" + source.path + "' holds " + std::to_string(largeCount) +
                                " records; give --yes to import more than " +
                                std::to_string(kLargeImportThreshold) + " at once");
    if (tree.Count() != countBefore)
        file.Save();

    const std::string shownSource = TerminalText::Escaped(source.path);
    // The report names its format by id. The table's display name is shown when that id is known;
    // otherwise the raw id is shown.
    const InterchangeFormat* format = FormatTable::Find(report.format);
    std::string& out = m_out.text();
    out += "Imported " + std::to_string(report.itemsAdded) + " record(s) from '" + shownSource +
           "' (" + std::string(format != nullptr ? format->name : report.format) + ") into '" +
           NodePath::Format(steps) + "'.\n";
    for (const auto& skipped : report.skippedLines)
        out += "Skipped line " + std::to_string(skipped.line) + ": " + skipped.reason + "\n";
    for (const std::string& skipped : report.skippedRecords)
        out += "Not imported: " + TerminalText::Escaped(skipped) + "\n";
    for (const std::string& lost : report.notImported)
        out += "Left out: " + lost + "\n";
    if (report.misplacedRecords > 0)
        out += std::to_string(report.misplacedRecords) +
               " record(s) name a parent that is not in the file; they were imported with its "
               "top-level records.\n";
    if (report.tooDeepRecords > 0)
        out += std::to_string(report.tooDeepRecords) + " record(s) would lie more than " +
               std::to_string(kMaxTreeDepth) +
               " levels deep; they were imported with its top-level records.\n";
    // Scripts must not take an import that lost something for a complete one.
    if (report.Incomplete())
        m_exitStatus = kExitFindings;
}

void Commands::ExportFormat(const std::string& path, const InterchangeFormat& format,
                            const std::string* output, bool spreadsheetSafe) {
    LoadedFile file = Load(path, LoadedFile::Access::Read);
    std::size_t formulaCells = 0;
    // Only the "csv" id goes through QuillockCsv, which alone honours --spreadsheet-safe and
    // counts the cells that start like a formula. Every other format uses its table writer, and
    // formulaCells stays 0.
    ExportOutput written =
        format.id == "csv"
            ? QuillockCsv::Write(file.tree(), m_codec.codePage(), spreadsheetSafe, &formulaCells)
            : format.write(file.tree(), file.settings(), m_codec.codePage());
    // With --output the bytes go to that file through WriteFileAtomically; without it they go to
    // standard output.
    if (output != nullptr)
        WriteFileAtomically(*output, written.bytes.view());
    else
        m_out.Append(written.bytes.view());
    // Each text the writer had to change is printed as an escaped warning on stderr, and any such
    // text sets the findings exit status below.
    for (const std::string& changed : written.changed)
        std::fprintf(m_err, "quillock-cli: warning: %s\n", TerminalText::Escaped(changed).c_str());
    // This warning appears only for exact output, and it does not by itself change the exit
    // status.
    if (!spreadsheetSafe && formulaCells > 0) {
        std::fprintf(m_err,
                     "quillock-cli: warning: %zu cell(s) start with =, +, -, @, a tab or a CR, "
                     "which a spreadsheet program runs as a formula. The text is exact, for "
                     "another password manager; to open it in a spreadsheet, export with "
                     "--spreadsheet-safe\n",
                     formulaCells);
    }
    if (!written.changed.empty())
        m_exitStatus = kExitFindings;
}

}  // namespace quillock::cli
