// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/ArgumentParser.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/OutputBuffer.h"
#include "cli/PasswordInput.h"
#include "cli/TerminalText.h"
#include "cli/TextCodec.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"
#include "store/StoreSettings.h"

#ifndef QUILLOCK_VERSION
#error "the build passes the program's version as QUILLOCK_VERSION"
#endif

namespace quillock::cli {
namespace {

// A command of quillock-cli: what it takes, what runs it, and its line in the overall help.
struct Command {
    // Passed to ArgumentParser, which keeps only a reference to it; this works because the table
    // is static and lives until the process ends.
    CommandSyntax syntax;
    // Called through the Commands object that RunCommand builds, once the arguments are parsed and
    // the settings are loaded.
    void (Commands::*run)(const ParsedArguments&);
    // The one-line description in the command list of MainHelp, printed after the name padded to
    // 10 characters.
    const char* summary;
    // Printed for "COMMAND --help", followed by kPathHelp, kPasswordsHelp and kRepairHelp, each
    // added when the command qualifies for it.
    const char* help;
    // Works on password files: reads the shared settings and asks for passwords.
    bool usesFiles = true;
};

// Added to the main help and to the help of every command with usesFiles set.
constexpr const char* kPasswordsHelp =
    "The master password is read from the terminal without echo, or, when standard input is\n"
    "not a terminal, from its first line; passwords asked for after it come from the lines\n"
    "that follow.\n";

// Added to a command's help only when its syntax has an option named "repair".
constexpr const char* kRepairHelp =
    "A file that is read with damage (records beyond its count, text that is not valid hex,\n"
    "bytes that make no record) is reported and not saved over, since the save would keep\n"
    "only what could be read; --repair saves what was read in its place.\n";

// Added to the main help, and to a command's help whenever its help text contains "PATH" anywhere,
// in the usage or in the description.
constexpr const char* kPathHelp =
    "PATH names a record by the titles from the root down, separated by '/': '/Email/Gmail'.\n"
    "The root is '/'. Siblings that share a title are picked by their place among them,\n"
    "counted from 1: '/Email/Gmail[2]'; 'ls' lists them so. Inside a title write '/' as\n"
    "'\\/', a backslash as '\\\\', a '[' before a number at its end as '\\[', and a control\n"
    "character by its code, as 'ls' shows it: '\\x1b'.\n";

// `options` and those that choose what the password generator makes, which `generate` and
// `add --generate` take alike.
std::vector<OptionSyntax> WithGeneratorOptions(std::vector<OptionSyntax> options) {
    // Each entry sets name, shortName and takesValue; repeatable is left false. The generator
    // options come after the command's own, so FindLong matches a command's own option first if
    // both share a name.
    options.insert(options.end(), {{"length", 0, true},
                                   {"lower", 0, false},
                                   {"upper", 0, false},
                                   {"digits", 0, false},
                                   {"special", 0, false},
                                   {"space", 0, false},
                                   {"contains", 0, true}});
    return options;
}

// Built once, on the first call, as a function-local static. Table order sets both the order of
// the main help's list and which entry the lookup by name finds first.
const std::vector<Command>& CommandTable() {
    // Each entry holds the syntax (name, options, minimum and maximum positional counts, usage
    // words for a wrong count), then the handler, the summary and the help. usesFiles is true
    // unless given, and only conflicts, formats and generate set it to false. Only edit's --field
    // and --field-prompt are repeatable.
    static const std::vector<Command> commands{
        {{"create",
          {{"hint-question", 0, true},
           {"hint-answer", 0, true},
           {"hint-answer-prompt", 0, false},
           {"legacy", 0, false},
           {"sealed", 0, false}},
          1,
          1,
          "FILE"},
         &Commands::Create,
         "make a new password file",
         "usage: quillock-cli create FILE [--hint-question Q]\n"
         "                           [--hint-answer-prompt | --hint-answer A]\n"
         "                           [--legacy | --sealed]\n"
         "Makes a new password file holding only its root record, sealed (see 'seal'). The new\n"
         "password is asked for twice (the first two lines of standard input when it is not a\n"
         "terminal). A hint question needs its answer: --hint-answer-prompt asks for it after\n"
         "the password (twice on a terminal); prefer it to --hint-answer, whose value other\n"
         "users can see in the process list.\n"
         "An existing file is never overwritten. --legacy makes the file in the format the\n"
         "Windows program reads, which anyone who has a copy of the file can read without the\n"
         "master password. --sealed, the default, is still taken.\n"},
        {{"seal", {{"new-password-prompt", 0, false}, {"repair", 0, false}}, 1, 1, "FILE"},
         &Commands::Seal,
         "protect a file with strong encryption",
         "usage: quillock-cli seal FILE [--new-password-prompt] [--repair]\n"
         "Rewrites FILE sealed: its records are enciphered with a key that only its master\n"
         "password (or its hint answer) unlocks. Without sealing, anyone who has a copy of\n"
         "the file can read every password in it. A sealed file is read only by this\n"
         "program and its companion; 'unseal' makes a copy for the Windows program. Every\n"
         "command reads and saves both kinds alike. Unlocking takes about half a second.\n"
         "Every earlier unsealed copy of the file gives its master password away, so sealing\n"
         "is the time to change it: --new-password-prompt asks for a new one (twice on a\n"
         "terminal) after the current one. A hint answer must be rated at least 'fair', as\n"
         "it opens a sealed file as the password does.\n"},
        {{"unseal", {}, 2, 2, "FILE OUTPUT"},
         &Commands::Unseal,
         "write an unsealed copy of a sealed file",
         "usage: quillock-cli unseal FILE OUTPUT\n"
         "Writes the records of FILE to the new file OUTPUT in the format without strong\n"
         "encryption, which the Windows program reads. Anyone who has OUTPUT can read every\n"
         "password in it without the master password; delete it when it is no longer needed.\n"
         "An existing OUTPUT is never overwritten.\n"},
        {{"ls", {{"recursive", 'R', false}}, 1, 2, "FILE [PATH]"},
         &Commands::List,
         "list the records below a record",
         "usage: quillock-cli ls FILE [PATH] [-R|--recursive]\n"
         "Lists the records below PATH (the root by default), one per line, or an item itself;\n"
         "categories end in '/'. Siblings that share a title are listed as 'Title[1]',\n"
         "'Title[2]', ... With -R the whole branch is listed, two spaces of indent per level;\n"
         "from level 22 on the indent stays at 40 spaces and each line starts with its level,\n"
         "as in '<22> Title', so the listing grows no faster than the file.\n"
         "Control characters in titles are shown by their code, as '\\x1b'.\n"},
        {{"show", {{"show-protected", 0, false}, {"field", 0, true}}, 2, 2, "FILE PATH"},
         &Commands::Show,
         "show the fields of a record",
         "usage: quillock-cli show FILE PATH [--show-protected]\n"
         "       quillock-cli show FILE PATH --field NAME\n"
         "Shows every field of a record as 'Name: value' lines; lines of a value after its first\n"
         "are indented. The user name, password, hint question and hint answer show as\n"
         "******** unless --show-protected is given. Custom fields go by the names their\n"
         "category gives them. Control characters other than tabs and line breaks are shown\n"
         "by their code, as '\\x1b'; 'export' gives the exact bytes.\n"
         "--field prints the value of one field and nothing else, not even a line break, for\n"
         "scripts: NAME as 'edit' takes it (title, userName, password, hintQuestion,\n"
         "hintAnswer, type, notes, icon, custom1 to custom4) or the name the category gives a\n"
         "custom field. Line breaks in notes come out as '\\n'. On a terminal, control\n"
         "characters are shown by their code and a line break follows the value.\n"},
        {{"add",
          WithGeneratorOptions({{"category", 0, false},
                                {"item", 0, false},
                                {"user", 0, true},
                                {"password-prompt", 0, false},
                                {"generate", 0, false},
                                {"type", 0, true},
                                {"notes", 0, true},
                                {"repair", 0, false}}),
          2, 2, "FILE PATH"},
         &Commands::Add,
         "add a category or an item",
         "usage: quillock-cli add FILE PATH (--category | --item) [--user U]\n"
         "                        [--password-prompt | --generate [--length N] [--lower]\n"
         "                         [--upper] [--digits] [--special] [--space] [--contains T]]\n"
         "                        [--type T] [--notes N] [--repair]\n"
         "Adds a record below the root or a category: the last title of PATH is the new\n"
         "record's title, the rest names where it goes. --password-prompt asks for the item's\n"
         "password after the master password, twice on a terminal. --generate gives the item\n"
         "a new random password, made as 'generate' makes it and with its options (--length,\n"
         "--lower, --upper, --digits, --special, --space, --contains); 'show FILE PATH --field\n"
         "password' prints it.\n"},
        {{"edit",
          {{"field", 0, true, true}, {"field-prompt", 0, true, true}, {"repair", 0, false}},
          2,
          2,
          "FILE PATH"},
         &Commands::Edit,
         "change fields of a record",
         "usage: quillock-cli edit FILE PATH (--field NAME=VALUE | --field-prompt NAME) ...\n"
         "                         [--repair]\n"
         "Sets fields of a record. NAME is one of title, userName, password, hintQuestion,\n"
         "hintAnswer, type, notes, icon (0 to 81), custom1 to custom4 (on a category: the\n"
         "names of its items' custom fields). --field-prompt asks for the value after the\n"
         "master password (twice on a terminal), in the order given; prefer it for passwords\n"
         "and other secrets, since other users can see a --field value in the process list.\n"},
        {{"rm", {{"repair", 0, false}}, 2, 2, "FILE PATH"},
         &Commands::Remove,
         "remove a record and everything below it",
         "usage: quillock-cli rm FILE PATH [--repair]\n"
         "Removes a record with everything below it. The root cannot be removed.\n"
         "--repair saves over a file that was read with damage (see the warnings).\n"},
        {{"mv", {{"repair", 0, false}}, 3, 3, "FILE PATH NEWPARENT"},
         &Commands::Move,
         "move a record with everything below it",
         "usage: quillock-cli mv FILE PATH NEWPARENT [--repair]\n"
         "Moves a record with everything below it to the end of NEWPARENT's records, as a\n"
         "drag in the window does: an item into a category, a category into the root or\n"
         "another category. The records keep every field.\n"},
        {{"import",
          {{"from", 0, true},
           {"format", 0, true},
           {"qlk", 0, true},
           {"csv", 0, true},
           {"tsv", 0, true},
           {"into", 0, true},
           {"yes", 'y', false},
           {"repair", 0, false}},
          1,
          1,
          "FILE"},
         &Commands::Import,
         "import records from another file",
         "usage: quillock-cli import FILE --from SOURCE [--format ID] [--into PATH] [-y|--yes]\n"
         "                           [--repair]\n"
         "       quillock-cli import FILE (--qlk SOURCE | --csv SOURCE | --tsv SOURCE)\n"
         "                           [--into PATH] [-y|--yes] [--repair]\n"
         "Imports into the root, or into the category PATH. --from takes a file of any format\n"
         "that 'formats' lists as importing, told by its content: another password file (its\n"
         "master password is asked for after FILE's), a KeePass 2 XML export (KeePassXC,\n"
         "KeePass), the CSV of KeePassXC, Bitwarden, Chrome or 1Password, Bitwarden's\n"
         "unencrypted JSON, this program's CSV, or its header-less lines. --format ID reads it\n"
         "as that format instead. Groups and folders become categories; fields that have no\n"
         "place of their own fill the category's four custom fields, and the rest is added to\n"
         "the notes below a line '----- Imported fields -----'. A KeePass database (.kdbx)\n"
         "must be exported as XML first.\n"
         "--qlk takes another password file. --csv and --tsv take text with one item per line:\n"
         "title, user name, password, hint question, hint answer, notes. Lines that cannot be\n"
         "imported are skipped and listed. More than 10000 records at once are imported only\n"
         "with --yes. Exits with status 3 when anything was skipped or left out (a record\n"
         "holding characters the file's code page cannot store, history, attachments), and\n"
         "lists what.\n"},
        {{"merge", {{"dry-run", 0, false}, {"repair", 0, false}, {"format", 0, true}}, 2, 2,
          "FILE OTHER"},
         &Commands::Merge,
         "bring the changes of another copy of a file into it",
         "usage: quillock-cli merge FILE OTHER [--format ID] [--dry-run] [--repair]\n"
         "Brings into FILE what the copy OTHER changed, for copies that two computers changed\n"
         "between syncs. OTHER may also be any export 'import --from' reads (its format told\n"
         "by its content, or named with --format); its texts are brought into FILE's, and a\n"
         "record FILE cannot hold stops the merge. OTHER's master password is asked for after\n"
         "FILE's. Prints one line\n"
         "per difference, its parts separated by tabs: 'added PATH', 'changed PATH FIELD...',\n"
         "'conflict PATH FIELD...', 'moved PATH NEWPATH', 'deleted-in-other PATH' and\n"
         "'left out WHAT' (what an export holds that no record keeps), then\n"
         "saves FILE. Records are matched by the identity sealed files keep, else by their\n"
         "path. A record changed on both sides keeps both versions: OTHER's is added beside\n"
         "it, titled 'TITLE (from OTHER, DATE)'. A record OTHER no longer has is only listed;\n"
         "'rm' removes it. --dry-run prints the lines and changes nothing. Exits with status\n"
         "0 when nothing conflicted and 3 when both versions of a record were kept.\n"},
        {{"conflicts", {}, 1, 1, "FILE"},
         &Commands::Conflicts,
         "list the conflict copies sync tools left beside a file",
         "usage: quillock-cli conflicts FILE\n"
         "Lists, one per line, the copies of FILE that Syncthing, Nextcloud, ownCloud or\n"
         "Dropbox left beside it when two computers changed it between syncs\n"
         "('safe.sync-conflict-20261213-101500-ABCDEFG.qlk', 'safe (conflicted copy\n"
         "2026-12-13).qlk'). 'merge FILE COPY' brings one in.\n",
         false},
        {{"export",
          {{"format", 0, true}, {"output", 'o', true}, {"spreadsheet-safe", 0, false}},
          1,
          1,
          "FILE"},
         &Commands::Export,
         "write the file as KeePass 2 XML, CSV, JSON or a workbook",
         "usage: quillock-cli export FILE --format keepass-xml|csv|json [-o|--output OUT]\n"
         "                           [--spreadsheet-safe]\n"
         "       quillock-cli export FILE --format xlsx (-o|--output) OUT.xlsx\n"
         "Writes the file, passwords included, to standard output or to OUT (replaced if it\n"
         "exists, readable by its owner only). keepass-xml: KeePass 2 XML, which KeePassXC and\n"
         "KeePass import; categories become groups and every field travels, so importing it\n"
         "back gives the same records. csv: a header row and one row per record with its\n"
         "category path, quoted as RFC 4180 writes it; 'import --from' reads it back. json: the\n"
         "settings and the whole tree (not the master password or the hint answer). xlsx: a\n"
         "workbook with a header row and one row per record, categories followed by their\n"
         "items and then their subcategories, notes as comments.\n"
         "A record that cannot be written exactly is named on standard error and the exit\n"
         "status is 3.\n"
         "A spreadsheet program runs a CSV cell that starts with =, +, -, @, a tab or a CR as a\n"
         "formula, so a hostile title could run when the file is opened there. To open the CSV\n"
         "in a spreadsheet, add --spreadsheet-safe: such cells get a leading ' and stay text.\n"
         "Leave it out to move the items to another password manager, which wants them\n"
         "exact.\n"},
        {{"formats", {}, 0, 0, "no arguments"},
         &Commands::Formats,
         "list the formats that import and export take",
         "usage: quillock-cli formats\n"
         "Lists the formats by id (the value of --format), whether import, export or both take\n"
         "them, their names and their usual file extensions.\n",
         false},
        {{"find", {{"notes", 0, false}, {"below", 0, true}}, 2, 2, "FILE TEXT"},
         &Commands::Find,
         "find a text in the records",
         "usage: quillock-cli find FILE TEXT [--notes] [--below PATH]\n"
         "Prints a line 'PATH<tab>FIELD' for every field that holds TEXT, in the order in which\n"
         "the program's Find Next reaches them: each record before the records below it, and in\n"
         "a record the title, user name, password, hint question, hint answer, type and custom\n"
         "fields. Case does not matter, nor do blanks around TEXT. --notes searches the notes\n"
         "too, with a line for each time TEXT occurs there. --below searches only PATH and the\n"
         "records below it. Exits with status 1 when nothing is found.\n"},
        {{"generate", WithGeneratorOptions({{"count", 0, true}, {"strength", 0, false}}), 0, 0,
          "no arguments"},
         &Commands::Generate,
         "make new random passwords",
         "usage: quillock-cli generate [--length N] [--lower] [--upper] [--digits] [--special]\n"
         "                             [--space] [--contains S] [--count K] [--strength]\n"
         "Prints K new passwords (1 by default), one per line, of N characters, from the groups\n"
         "named: --lower a-z, --upper A-Z, --digits 0-9, --special !@#$%&*-_=+~, --space\n"
         "blanks. Every group named is present, at random places, and no character is the same\n"
         "as the one before it from its group (blanks aside). --contains puts S, without blanks\n"
         "at its ends, into each password as one piece; spaces inside it stay only with\n"
         "--special.\n"
         "N counts S too: it is at most 256, and at least the number of groups named plus the\n"
         "length of S.\n"
         "Without --length, or without any group named, the last choice is taken (the\n"
         "Password Generator dialog's as well): at first 8 characters of lower case, upper\n"
         "case and digits. The choice is kept for the next time; S is not.\n"
         "--strength adds, after a tab each, the estimated strength in bits and a rating\n"
         "(very weak, weak, fair, strong, very strong). No password file is needed.\n",
         false},
        {{"report", {{"breached", 0, true}}, 1, 1, "FILE"},
         &Commands::Report,
         "list weak, reused and breached passwords",
         "usage: quillock-cli report FILE [--breached LIST]\n"
         "Checks the password of every item and prints one line per finding, its fields\n"
         "separated by tabs: 'weak PATH' (rated below fair, the item's title and user name\n"
         "taken into account), 'reused PATH PATH...' (one password in several items, each\n"
         "group once), 'empty PATH', 'same-as-title PATH', 'same-as-user PATH'. No password\n"
         "is printed. --breached LIST looks every password up in a local copy of the public\n"
         "list of breached password hashes (SHA-1, ordered by hash) and adds\n"
         "'breached PATH COUNT'; nothing is sent anywhere. Exits with status 0 when nothing\n"
         "was found and 3 when something was.\n"},
        {{"totp", {{"at", 0, true}}, 2, 2, "FILE PATH"},
         &Commands::Totp,
         "print an item's current one-time code",
         "usage: quillock-cli totp FILE PATH [--at UNIXTIME]\n"
         "Prints the time-based one-time code (RFC 6238) of an item, from the otpauth://\n"
         "address in the custom field its category names TOTP, or else in a line of its\n"
         "notes. --at gives the time in seconds since 1970-01-01 UTC instead of now.\n"},
    };
    // The same vector is returned each time, so Command references taken from it stay valid for
    // the whole run.
    return commands;
}

// The command list, then the notes on paths and passwords, then the exit statuses.
std::string MainHelp() {
    std::string help =
        "usage: quillock-cli COMMAND [FILE] [ARGS]\n"
        "Works with Quillock password files.\n\n"
        "Commands:\n";
    for (const Command& command : CommandTable()) {
        std::string name = command.syntax.name;
        // The name is padded to 10 characters, or cut to 10 if longer. The longest name,
        // "conflicts", has 9, so every summary starts in the same column.
        name.resize(10, ' ');
        help += "  " + name + command.summary + "\n";
    }
    help += "\n";
    help += kPathHelp;
    help += kPasswordsHelp;
    // These numbers match the constants in CliError.h: 3 serves as both kExitFindings and
    // kExitConflicts.
    help +=
        "\nExit status: 0 done, 1 failed (find: nothing found), 2 wrong password, 3 report\n"
        "found something (merge: kept both versions of a record; import, export: could\n"
        "not carry everything), 64 wrong arguments, 75 the file is in use by another\n"
        "writer (the window or another run of quillock-cli): try again once it is done.\n"
        "'quillock-cli COMMAND --help' describes a command; 'quillock-cli --version' gives the\n"
        "version.\n";
    return help;
}

}  // namespace

// This is noexcept so that Run's catch clauses can call it. Escaping the message may allocate; if
// anything throws, a fixed message is written instead and the same status is still returned.
// Callers write "return Fail(...)" to return the status directly.
int CommandLine::Fail(int status, std::string_view message) noexcept {
    // The message may quote titles, values and names from the file or the command line.
    try {
        const std::string shown = TerminalText::Escaped(message);
        // Written to the error stream given to CommandLine, never to the output stream, so output
        // piped to a script holds only the command's results.
        std::fprintf(m_err, "quillock-cli: %s\n", shown.c_str());
    } catch (...) {
        std::fputs("quillock-cli: out of memory\n", m_err);
    }
    return status;
}

// Copies each command's syntax in table order.
std::vector<CommandSyntax> CommandLine::Syntaxes() {
    std::vector<CommandSyntax> syntaxes;
    for (const Command& command : CommandTable())
        syntaxes.push_back(command.syntax);
    return syntaxes;
}

// Turns every exception into a message on the error stream and an exit status, so no exception
// leaves this function.
int CommandLine::Run(const std::vector<std::string>& args) noexcept {
    try {
        return RunCommand(args);
    } catch (const CliError& e) {
        // Usage errors, including those thrown by ArgumentParser, carry their own status, such as
        // 64. CliError is a std::runtime_error, so this clause must stay ahead of the
        // std::exception clause, or it would end with status 1.
        return Fail(e.status(), e.what());
    } catch (const StoreError& e) {
        // A writer that finds the file held can try again later; scripts tell that apart.
        return Fail(e.code() == StoreError::Code::Locked ? kExitLocked : kExitFailure, e.what());
    } catch (const std::bad_alloc&) {
        // This clause and the std::length_error clause come before std::exception for the same
        // reason, so that memory failures get their own wording.
        return Fail(kExitFailure, "out of memory");
    } catch (const std::length_error&) {
        return Fail(kExitFailure, "out of memory: a value is larger than this program can hold");
    } catch (const std::exception& e) {
        // Any other standard exception reports its own message with status 1.
        return Fail(kExitFailure, e.what());
    } catch (...) {
        return Fail(kExitFailure, "an unexpected error ended the command");
    }
}

// Handles the words that need no command first: help and the version. Next it looks up the command
// and parses its arguments. A command's --help is answered before any settings are read. Last, it
// builds the objects the handler needs and runs it.
int CommandLine::RunCommand(const std::vector<std::string>& args) {
    // Running with no arguments at all is a usage error, status 64.
    if (args.empty())
        return Fail(kExitUsage, "no command given; see 'quillock-cli --help'");
    // Only the first argument is checked here, so "ls --help" reaches the help for ls instead of
    // the overall help.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(MainHelp().c_str(), m_out);
        return kExitOk;
    }
    if (args[0] == "--version") {
        // The version is joined to the literal at compile time; the #error above stops the build
        // if QUILLOCK_VERSION is not defined.
        std::fputs("quillock-cli " QUILLOCK_VERSION "\n", m_out);
        return kExitOk;
    }
    const auto& commands = CommandTable();
    // The name must match exactly, so abbreviations or different case give "unknown command".
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return c.syntax.name == args[0]; });
    if (command == commands.end())
        return Fail(kExitUsage, "unknown command '" + args[0] + "'; see 'quillock-cli --help'");

    // Parses only the arguments after the command name. A usage error throws CliError, which Run
    // turns into status 64.
    const ParsedArguments parsed =
        ArgumentParser(command->syntax).Parse({args.begin() + 1, args.end()});
    // Help returns here, before the settings file is read and before any password is asked for, so
    // it works even when the settings cannot be loaded.
    if (parsed.help) {
        // The notes on paths and passwords go with every command that takes them.
        std::string help = command->help;
        help += "\n";
        // A plain substring test, so a help that mentions PATH only in its description also gets
        // the notes on paths.
        if (help.find("PATH") != std::string::npos)
            help += kPathHelp;
        if (command->usesFiles)
            help += kPasswordsHelp;
        // Matches the option by its long name only.
        if (std::any_of(command->syntax.options.begin(), command->syntax.options.end(),
                        [](const auto& option) { return option.name == "repair"; }))
            help += kRepairHelp;
        std::fputs(help.c_str(), m_out);
        return kExitOk;
    }

    // The field key and the code page come from the settings the window keeps, so both
    // programs read and write the same files; a command without files needs neither.
    std::optional<StoreSettings> settings;
    try {
        settings.emplace(command->usesFiles ? SettingsFile::Load(SettingsFile::DefaultPath())
                                            : SettingsFile());
    } catch (const std::invalid_argument& e) {
        // Only std::invalid_argument is caught here and given status 1 with its own message; any
        // other exception goes on to Run.
        return Fail(kExitFailure, e.what());
    }
    // Built for every command, including those that never ask for a password.
    PasswordInput passwords(m_in, m_err);
    // The code page and the cipher both come from the loaded settings, so the defaults are used
    // when no settings file was read.
    const TextCodec codec(settings->codePage());
    // The handler writes through this buffer. Flush is reached only when the handler returns
    // without throwing.
    OutputBuffer out(m_out);
    Commands run(passwords, codec, settings->cipher(), out, m_err);
    (run.*(command->run))(parsed);
    out.Flush();
    // The status the handler chose, for example 3 when report found something or merge kept both
    // versions.
    return run.ExitStatus();
}

}  // namespace quillock::cli
