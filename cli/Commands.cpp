/*
 * Implements the quillock-cli commands. Each Commands method checks its parsed arguments for usage
 * errors first, then loads the password file through Load with read or write access and resolves
 * slash paths to tree nodes with NodeResolver. It then either writes lines to m_out or applies one
 * named Edit to the file's session and saves. Problems are thrown as CliError (usage or failure),
 * or passed on as StoreError, for the caller to turn into messages. Text crosses between UTF-8 and
 * the file's code page through m_codec at every boundary. The generator's last choice is shared
 * across runs through the settings file.
 */
#include "cli/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliError.h"
#include "cli/NodePath.h"
#include "cli/NodeResolver.h"
#include "cli/TerminalText.h"
#include "export/XlsxWorkbook.h"
#include "store/BreachedList.h"
#include "store/FileLock.h"
#include "store/FormatTable.h"
#include "store/GeneratorSettings.h"
#include "store/HealthCheck.h"
#include "store/Import.h"
#include "store/PasswordFile.h"
#include "store/PasswordGenerator.h"
#include "store/PasswordStrength.h"
#include "store/SecretString.h"
#include "store/Secrets.h"
#include "store/SettingsFile.h"
#include "store/StoreError.h"
#include "store/Edit.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"
#include "store/TreeOperations.h"
#include "store/TreeSearch.h"

namespace quillock::cli {
namespace {

// What `show` prints in place of a non-empty protected field unless --show-protected is given; its
// length says nothing about the value's.
constexpr std::string_view kMask = "********";
// Shared by `create` and `unseal`, by both the check made before any prompt and the AlreadyExists
// catch after it, so the user sees one wording either way.
constexpr const char* kExistsAlready = "exists already; create makes new files and overwrites none";

// The text fields `edit` can set, by the names it takes them by.
struct TextField {
    // The name given to --field, --field-prompt and `show --field`; it is matched exactly, case
    // included.
    std::string_view name;
    std::string_view description;  // for errors
    // A pointer to member, so this one table drives reading a field (r.*member in ShowField) and
    // writing it (updated.*member in Edit) for all seven fields.
    std::string PasswordNode::*member;
};
// Only the plain string members are here; the icon and custom1..custom4 are recognised apart, by
// the "icon" checks and CustomFieldIndex.
constexpr std::array<TextField, 7> kTextFields{{
    {"title", "title", &PasswordNode::title},
    {"userName", "user name", &PasswordNode::userName},
    {"password", "password", &PasswordNode::password},
    {"hintQuestion", "hint question", &PasswordNode::hintQuestion},
    {"hintAnswer", "hint answer", &PasswordNode::hintAnswer},
    {"type", "type", &PasswordNode::type},
    {"notes", "notes", &PasswordNode::notes},
}};
// Listed in every unknown-field usage error; it must name the same fields as kTextFields,
// CustomFieldIndex and the "icon" checks.
constexpr std::string_view kFieldNames =
    "title, userName, password, hintQuestion, hintAnswer, type, notes, icon, custom1..custom4";

// Notes are kept with Windows line breaks, as the program's editor writes them; a line break
// given on the command line is a plain LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    // Reserves the input size only; each CR added can still grow the string past it.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is added only before an LF that has none, so text already in CR LF is not doubled:
        // "a\nb" becomes "a\r\nb", "a\r\nb" stays as it is, and a lone CR is left alone.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Names a record kind for `show`; Unset and any value outside the enum fall through to the number,
// as in "7 (unknown)".
std::string KindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Root:
            return "Root";
        case NodeKind::Category:
            return "Category";
        case NodeKind::Item:
            return "Item";
        case NodeKind::Unset:
            break;
    }
    // The raw value read from the file is printed, so a kind the program does not know is shown
    // rather than hidden.
    return std::to_string(static_cast<std::int32_t>(kind)) + " (unknown)";
}

// A whole number from `min` to `max`; nullopt for anything else.
std::optional<int> ParseNumber(std::string_view text, int min, int max) {
    int number = 0;
    // from_chars takes no leading blanks or '+', and reports a value too big for int as an error;
    // the end check refuses trailing text, so "12x", " 12" and "+3" all give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < min || number > max)
        return std::nullopt;
    return number;
}

// Parses `edit --field icon=N` like ParseNumber, but throws a usage error that names the range 0
// to kIconCount - 1.
std::int32_t ParseIcon(std::string_view text) {
    int icon = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), icon);
    // "-3", "5a" and kIconCount itself are refused; the starting -1 matters only when from_chars
    // does not overwrite it, and that case is refused anyway.
    if (error != std::errc() || end != text.data() + text.size() || icon < 0 ||
        icon >= Commands::kIconCount) {
        throw CliError::Usage("the icon must be a whole number from 0 to " +
                              std::to_string(Commands::kIconCount - 1) + ", not '" +
                              std::string(text) + "'");
    }
    return icon;
}

// "custom1".."custom4" as 0..3.
std::optional<std::size_t> CustomFieldIndex(std::string_view name) {
    // Exactly seven characters, so "custom" and "custom10" fail; subtracting '1' maps the digit to
    // an index, so "custom3" gives 2.
    if (name.size() == 7 && name.starts_with("custom") && name[6] >= '1' && name[6] <= '4')
        return static_cast<std::size_t>(name[6] - '1');
    return std::nullopt;
}

using Steps = std::vector<NodePath::Step>;

// The companion gives no two siblings the same title, so that its paths stay short; records that
// the window gave one title are told apart by "[N]".
void CheckTitleFree(const TreeNode& parent, const std::string& title, const TreeNode* self,
                    const Steps& parentSteps, std::string_view utf8Title) {
    // Titles are compared as file bytes, exactly; `self` is skipped so that a record renamed or
    // moved under its own parent does not clash with itself.
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const TreeNode* sibling = parent.child(i);
        if (sibling != self && sibling->record().title == title) {
            // The title goes through NodePath::AppendEscaped rather than plain concatenation, so
            // it reads in the same notation as the path before it.
            std::string message = "'" + NodePath::Format(parentSteps) + "' already holds '";
            NodePath::AppendEscaped(message, utf8Title);
            throw CliError::Failure(message + "'; titles must differ among siblings");
        }
    }
}

// The name `show` gives an item's custom field: the one its category gives it, or the default.
std::string ItemCustomLabel(const TreeNode& item, std::size_t i, const TextCodec& codec) {
    // Only an item below a real category gets a category's names; an item whose parent is the top,
    // or that has no parent, keeps the default labels.
    const TreeNode* parent = item.parent();
    const std::string* name =
        parent != nullptr && !parent->isTop() ? &parent->record().customFields[i] : nullptr;
    // An empty name in the category also falls back: index 1 with an empty name gives "Custom
    // Field 2"; a name that is given is converted to UTF-8 and escaped for the terminal.
    return name == nullptr || name->empty() ? "Custom Field " + std::to_string(i + 1)
                                            : TerminalText::Escaped(codec.ToUtf8(*name));
}

// The name of a field that a search matched (a SearchState field index, or -1 for the notes),
// as `show` names it.
std::string MatchedFieldLabel(const TreeNode& node, int field, const TextCodec& codec) {
    // The labels of search fields 0..5, in the order and wording `show` prints them.
    static constexpr const char* kFixed[] = {"Title",         "User Name",   "Password",
                                             "Hint Question", "Hint Answer", "Type"};
    if (field < 0)
        return "Notes";
    // The title (field 0) gets its label on any record, while fields 1..5 get theirs only on
    // items; any other field of a record that is not an item is labelled by its raw index in the
    // "Custom Field N Name" form.
    if (field < 6 && (field == 0 || node.kind() == NodeKind::Item))
        return kFixed[field];
    // On items, search fields from 6 on are custom fields 0..3: field 7 is custom index 1,
    // labelled by the name the category gives it.
    if (node.kind() == NodeKind::Item)
        return ItemCustomLabel(node, static_cast<std::size_t>(field - 6), codec);
    return "Custom Field " + std::to_string(field) + " Name";
}

// The path of a record as `ls` and `find` name it, with an index where siblings share a title.
std::string PathOf(const TreeNode& node, const TreeNode& root, const TextCodec& codec) {
    Steps path;
    // Climbs from the record to the root, or to a record with no parent, taking a title and
    // sibling index at each step, then reverses so the path reads downward; the root itself adds
    // no step.
    for (const TreeNode* n = &node; n != &root && n->parent() != nullptr; n = n->parent())
        path.push_back({codec.ToUtf8(n->record().title), NodeResolver::SiblingIndex(*n)});
    std::reverse(path.begin(), path.end());
    return NodePath::Format(path);
}

// Throws a failure unless the record may hold others; `action` completes the sentence, as in "can
// only be added below".
void CheckHoldsRecords(const TreeNode& node, const Steps& steps, std::string_view action) {
    if (NodeResolver::HoldsRecords(node))
        return;
    // Any record that cannot hold others and is not an item is described only as not a category.
    const std::string what = node.kind() == NodeKind::Item ? "an item" : "not a category";
    throw CliError::Failure("'" + NodePath::Format(steps) + "' is " + what + "; records " +
                            std::string(action) + " the root or a category");
}

// A field that `edit` sets, and its new value.
struct Assignment {
    // Edit checks icon first, then custom, and otherwise uses text, so exactly one of the three
    // must be set before an Assignment is applied.
    const TextField* text = nullptr;    // a text field, or
    std::optional<std::size_t> custom;  // a custom field (0..3), or
    std::optional<std::int32_t> icon;   // the icon
    // Already in the file's code page, as FieldValue makes it; unused for the icon.
    SecretString value;                 // the file's bytes, for a text or custom field
};

// Which field `name` is, for --field and --field-prompt. Throws CliError (usage) for no field.
Assignment FieldNamed(std::string_view name) {
    // For "icon" none of the three is set here: Edit sets a.icon from the value afterwards, and
    // refuses "icon" for --field-prompt before calling this.
    Assignment a;
    if (name == "icon")
        return a;  // the caller fills in the number
    if (const auto index = CustomFieldIndex(name)) {
        a.custom = index;
        return a;
    }
    // Text field names are matched last and exactly; a name that matches nothing gets the full
    // list of fields in the usage error.
    const auto it = std::find_if(kTextFields.begin(), kTextFields.end(),
                                 [&](const TextField& f) { return f.name == name; });
    if (it == kTextFields.end()) {
        throw CliError::Usage("unknown field '" + std::string(name) + "'; the fields are " +
                              std::string(kFieldNames));
    }
    a.text = &*it;
    return a;
}

// Names the field in conversion errors and in the prompt "New ..."; custom fields count from 1, as
// the user names them. a.text is read when custom is unset, so this must not be called for an
// icon.
std::string FieldDescription(const Assignment& a) {
    if (a.custom)
        return "custom field " + std::to_string(*a.custom + 1);
    return std::string(a.text->description);
}

// --repair: the user lets a file that was read with damage be saved over.
void ConfirmRepairIfAsked(LoadedFile& file, const ParsedArguments& args) {
    // Called right after Load and before any change, in each command that writes: seal, add, edit,
    // rm, move and import.
    if (args.Has("repair"))
        file.ConfirmRepair();
}

// The file's bytes for `text` given to the field of `a`; notes keep their lines with CR LF as
// the program writes them.
SecretString FieldValue(const TextCodec& codec, const Assignment& a, std::string_view text) {
    // Notes are recognised by comparing member pointers, so only notes get WithCrLf; the
    // description handed to ToFile names the field if the text cannot be converted.
    const bool notes = a.text != nullptr && a.text->member == &PasswordNode::notes;
    return SecretString(
        codec.ToFile(notes ? WithCrLf(text) : std::string(text), FieldDescription(a)));
}

// The generator options of `generate` and `add --generate`, over the last choice kept in the
// settings: naming any group chooses exactly the groups named, and --length replaces the length.
using Group = PasswordGenerator::Group;
// One list of group options serves NamesGeneratorOption, GeneratorOptions and its Select loop, so
// the three cannot name different groups.
constexpr std::pair<const char*, Group> kGroupOptions[] = {
    {"lower", Group::LowerCase}, {"upper", Group::UpperCase}, {"digits", Group::Digits},
    {"special", Group::Special}, {"space", Group::Space},
};

// True if any generator option was given; Add uses it to refuse such options without --generate.
bool NamesGeneratorOption(const ParsedArguments& args) {
    return args.Has("length") || args.Has("contains") ||
           std::any_of(std::begin(kGroupOptions), std::end(kGroupOptions),
                       [&](const auto& g) { return args.Has(g.first); });
}

PasswordGenerator::Options GeneratorOptions(const ParsedArguments& args,
                                            const PasswordGenerator::Options& remembered) {
    // Starts from the remembered choice, so every option not given keeps its value from last time.
    PasswordGenerator::Options options = remembered;
    // Naming any group replaces the whole selection: with lower and digits remembered and only
    // --upper given, the result is upper alone, since each group not named is set false.
    if (std::any_of(std::begin(kGroupOptions), std::end(kGroupOptions),
                    [&](const auto& g) { return args.Has(g.first); })) {
        for (const auto& [name, group] : kGroupOptions)
            options.Select(group, args.Has(name));
    }
    // --contains replaces the remembered text; RememberGeneratorOptions stores the choice with it
    // cleared.
    if (const std::string* contains = args.Value("contains"))
        options.contains = *contains;
    if (const std::string* length = args.Value("length")) {
        // Zero is accepted here; a length too short for the chosen groups is refused by Check
        // below.
        const std::optional<int> number = ParseNumber(*length, 0, PasswordGenerator::kMaxLength);
        if (!number) {
            throw CliError::Usage("--length takes a whole number up to " +
                                  std::to_string(PasswordGenerator::kMaxLength) + ", not '" +
                                  *length + "'");
        }
        options.length = *number;
    }
    // Check sees the combined options; only BelowMinimum is reworded, and any other refusal passes
    // on the generator's own message.
    if (const auto refusal = PasswordGenerator::Check(options)) {
        if (refusal->reason != PasswordGenerator::Refusal::Reason::BelowMinimum)
            throw CliError::Usage(refusal->message);
        // The dialog's message speaks of its "criteria"; this one of the options given.
        const int minimum = PasswordGenerator::MinimumLength(options);
        throw CliError::Usage("the length must be at least " + std::to_string(minimum) +
                              " here (one character of each group, plus the text of "
                              "--contains), not " +
                              std::to_string(options.length));
    }
    return options;
}
// Why a sealed file refuses a weak hint answer.
constexpr const char* kWeakHintAnswer =
    "The hint answer is too weak to guard a sealed file: the answer opens the file just as the "
    "master password does, so it must be rated at least \"fair\" by the same meter as "
    "passwords ('generate --strength' shows it). Choose a longer answer, or none.";

}  // namespace

// Loads the settings file at its default path and lets GeneratorSettings::Read look up each key; a
// key the file lacks reads as an empty string, and Read decides what that means.
PasswordGenerator::Options Commands::RememberedGeneratorOptions() {
    const SettingsFile settings = SettingsFile::Load(SettingsFile::DefaultPath());
    return GeneratorSettings::Read([&](const SettingKey& key) {
        return settings.Value(key.section, key.name).value_or(std::string());
    });
}

// Keeps the choice for next time, without its --contains text; it runs after the passwords are
// made, so a failure to store it is only a warning.
void Commands::RememberGeneratorOptions(const PasswordGenerator::Options& used) {
    PasswordGenerator::Options kept = used;
    kept.contains.clear();
    // Options are compared by the setting texts that would be written, so two choices that give
    // the same entries count as the same and nothing is written.
    const auto values = [](const PasswordGenerator::Options& options) {
        std::vector<std::string> texts;
        for (const auto& entry : GeneratorSettings::Entries(options))
            texts.push_back(entry.second);
        return texts;
    };
    // The settings file is written only for a new choice.
    if (values(RememberedGeneratorOptions()) == values(kept))
        return;
    // Only StoreError is turned into a warning; any other exception from Update goes on to the
    // caller.
    try {
        SettingsFile::Update(SettingsFile::DefaultPath(), GeneratorSettings::Entries(kept));
    } catch (const StoreError& e) {
        // The passwords are made; only the choice for next time is lost.
        const std::string shown = TerminalText::Escaped(e.what());
        // The error text is escaped before it reaches the terminal, like all other text from
        // outside.
        std::fprintf(m_err, "quillock-cli: warning: the generator's choice was not kept: %s\n",
                     shown.c_str());
    }
}

// Runs every option check and the existence check before any prompt, then reads the master
// password twice and compares the two, then the hint answer if asked for, and creates the file
// sealed unless --legacy is given.
void Commands::Create(const ParsedArguments& args) {
    const std::string& path = args.Positional(0);
    if (args.Has("hint-answer") && args.Has("hint-answer-prompt"))
        throw CliError::Usage("give either --hint-answer or --hint-answer-prompt");
    if (args.Has("legacy") && args.Has("sealed"))
        throw CliError::Usage("give either --legacy or --sealed");
    const std::string* givenQuestion = args.Value("hint-question");
    const std::string* givenAnswer = args.Value("hint-answer");
    // A question without an answer would offer a recovery that cannot work.
    if (givenQuestion != nullptr && !givenQuestion->empty() && !args.Has("hint-answer-prompt") &&
        (givenAnswer == nullptr || givenAnswer->empty()))
        throw CliError::Usage(
            "a hint question needs its answer: give --hint-answer-prompt (or --hint-answer)");
    // The question and answer are converted to the file's code page now, so text that cannot be
    // converted stops the command before any password is typed.
    const std::string question = m_codec.ToFile(
        args.Value("hint-question") ? *args.Value("hint-question") : "", "hint question");
    SecretString answer(
        m_codec.ToFile(args.Value("hint-answer") ? *args.Value("hint-answer") : "", "hint answer"));

    std::error_code error;
    // symlink_status does not follow links, so even a dangling link at the path counts as
    // existing; with the error_code form a path that cannot be examined reads as absent, and
    // session.Create still refuses a file that is there.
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
        // An empty typed answer with a question is refused, just as the usage check above refuses
        // an empty --hint-answer.
        if (answer.view().empty() && !question.empty())
            throw CliError::Failure("The hint question needs an answer.");
    }
    // The answer is rated in UTF-8, by the same meter that `generate --strength` uses.
    if (args.Has("sealed") && !PasswordStrength::GuardsSealedFile(m_codec.ToUtf8(answer.view())))
        throw CliError::Failure(kWeakHintAnswer);

    FileSession session(m_cipher);
    try {
        // Sealed unless asked otherwise: a legacy file can be read by anyone who has a copy.
        session.Create(path, password.str(), question, answer.str(), kNewRootTitle,
                       !args.Has("legacy"), true);
    } catch (const StoreError& e) {
        // Another program made the file since the check above.
        if (e.code() == StoreError::Code::AlreadyExists)
            throw CliError::Failure("'" + path + "' " + kExistsAlready);
        // Any other store error is left for the caller to report.
        throw;
    }
}

// Loads for writing, refuses a legacy file whose hint answer is weak, can replace the master
// password, then marks the session sealed with at least the standard parameters and saves.
void Commands::Seal(const ParsedArguments& args) {
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    // Taken before any change, since it decides both the strength check and the note; a file that
    // is already sealed skips the check and is sealed again.
    const bool wasLegacy = !file.sealed();
    if (wasLegacy && !PasswordStrength::GuardsSealedFile(
                         m_codec.ToUtf8(file.settings().hintAnswer)))
        throw CliError::Failure(kWeakHintAnswer);
    // With --new-password-prompt, ReadNew asks for the new password twice, after the file's own
    // one; without it a legacy file only gets a note on standard error, not a failure.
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
    file.session().SetSealed(true);
    file.Save();
}

// Writes an unsealed copy (default WriteOptions) of the file to the second path, refusing any path
// that exists, and prints a warning once the copy is written.
void Commands::Unseal(const ParsedArguments& args) {
    const std::string& output = args.Positional(1);
    std::error_code error;
    // Checked before Load, so an existing output fails before the password prompt.
    if (std::filesystem::exists(std::filesystem::symlink_status(output, error)))
        throw CliError::Failure("'" + output + "' " + kExistsAlready);
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    try {
        // The lock is held on the output path while the write runs; if a file turns up there in
        // between, the AlreadyExists error is reported in the same words as the check above.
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
}

// Prints the record at the path; for the root or a category it prints its children instead, and
// with --recursive every record below, one per line, indented by depth.
void Commands::List(const ParsedArguments& args) {
    // The path is parsed before Load, so a malformed path fails without the password prompt.
    const Steps steps = NodePath::Parse(args.PositionalOr(1, ""));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    // A file without records (another program's new file) lists as empty rather than failing.
    if (steps.empty() && file.tree().Empty())
        return;
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(steps);
    const bool recursive = args.Has("recursive");

    // An item lists as itself.
    if (!NodeResolver::HoldsRecords(*node)) {
        // The record's own sibling index is used, so a shared title shows the same [N] here as
        // anywhere else.
        resolver.AppendListName(m_out.text(), *node, NodeResolver::SiblingIndex(*node));
        m_out.Append("\n");
        return;
    }

    // Pre-order with a stack of its own: any depth is safe. Each frame is a sibling chain, with
    // the indexes that tell apart children of one title.
    struct Frame {
        const TreeNode* parent;
        std::size_t next;
        // indexes[row] is the [N] that row's child gets among siblings of the same title, worked
        // out once per parent by SiblingIndexes.
        std::vector<std::size_t> indexes;
    };
    std::vector<Frame> stack;
    // The start record is the first frame, so its children are at level 1 and get no indent.
    stack.push_back({node, 0, NodeResolver::SiblingIndexes(*node)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // Once a frame's children are all printed it is popped, and the frame below resumes at its
        // next child.
        if (frame.next == frame.parent->childCount()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before any child frame is pushed, so the parent resumes after this
        // child.
        const std::size_t row = frame.next++;
        const TreeNode* child = frame.parent->child(row);
        // `frame` is used only before the push_back below, which may move the stack's storage and
        // leave the reference dangling.
        std::string& out = m_out.text();
        const std::size_t level = stack.size();
        // Two spaces per level up to kIndentedLevels: level 1 gets none and level 3 gets four;
        // deeper lines keep the deepest indent and show "<level> " instead.
        out.append(2 * (std::min(level, kIndentedLevels) - 1), ' ');
        if (level > kIndentedLevels)
            out += "<" + std::to_string(level) + "> ";
        resolver.AppendListName(out, *child, frame.indexes[row]);
        out += '\n';
        m_out.Collected();
        // Only a child that has children of its own gets a frame; a leaf is printed and left.
        if (recursive && child->hasChildren())
            stack.push_back({child, 0, NodeResolver::SiblingIndexes(*child)});
    }
}

// Converts a field to UTF-8 and appends it with each line escaped (tabs kept) and each later line
// started by two spaces, so it stays under its label; CR LF, a lone CR and a lone LF each count as
// one break, so "a\r\nb\rc" gives "a", "\n  b", "\n  c".
void Commands::AppendIndentedLines(std::string& out, std::string_view bytes) const {
    const std::string text = m_codec.ToUtf8(bytes);
    std::size_t start = 0;
    // Runs up to i == size so the last line, even an empty one, is still appended.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        TerminalText::AppendEscaped(out, std::string_view(text).substr(start, i - start), "\t");
        if (i == text.size())
            break;
        // A CR followed directly by an LF is taken as one break, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += "\n  ";
        start = i + 1;
    }
}

// Prints one field's raw value for `show --field`. Names are tried in order: a text field, then
// "icon", then custom1..custom4, then the name the category gives an item's custom field. So a
// category field named "title" cannot be reached by that name.
void Commands::ShowField(const TreeNode& node, std::string_view name) {
    const PasswordNode& r = node.record();
    std::string bytes;
    bool notes = false;
    const auto text = std::find_if(kTextFields.begin(), kTextFields.end(),
                                   [&](const TextField& f) { return f.name == name; });
    if (text != kTextFields.end()) {
        bytes = r.*(text->member);
        notes = text->member == &PasswordNode::notes;
    } else if (name == "icon") {
        bytes = std::to_string(r.icon);
    } else if (const auto index = CustomFieldIndex(name)) {
        bytes = r.customFields[*index];
    } else {
        // An item's custom field by the name its category gives it.
        const TreeNode* parent = node.parent();
        // Names are looked up only for items below a real category; a category's own custom fields
        // are reached as custom1..custom4.
        const bool named = node.kind() == NodeKind::Item && parent != nullptr && !parent->isTop();
        std::size_t i = 0;
        // Stops at the first non-empty name whose UTF-8 form equals `name`, so if two fields share
        // a name the first one wins.
        while (named && i < r.customFields.size() &&
               (parent->record().customFields[i].empty() ||
                m_codec.ToUtf8(parent->record().customFields[i]) != name)) {
            ++i;
        }
        if (!named || i == r.customFields.size()) {
            throw CliError::Usage("unknown field '" + std::string(name) + "'; the fields are " +
                                  std::string(kFieldNames) +
                                  ", or the name a category gives an item's custom field");
        }
        // The index found among the category's names is used on the item's own fields: the names
        // belong to the category, the values to its items.
        bytes = r.customFields[i];
    }
    std::string value = m_codec.ToUtf8(bytes);
    if (notes) {
        // Back to the line breaks `edit` takes.
        std::string lf;
        // Drops the CR of each CR LF pair, undoing WithCrLf; a lone CR stays.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!(value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n'))
                lf += value[i];
        }
        value = std::move(lf);
    }
    // To a terminal the value is escaped, with tabs and line breaks allowed, and a newline is
    // added; to a pipe or file it goes unchanged with no newline, so a script gets the exact
    // value.
    if (m_out.IsTerminal()) {
        // A value must not drive the terminal; people read it, so a line break ends it.
        TerminalText::AppendEscaped(m_out.text(), value, "\t\n");
        m_out.Append("\n");
    } else {
        m_out.Append(value);
    }
    // Both working copies hold the field's secret text, so both are wiped before returning.
    WipeString(value);
    WipeString(bytes);
}

// With --field prints one field through ShowField; otherwise prints every field under its label,
// with user name, password, hint question and hint answer masked unless --show-protected.
void Commands::Show(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(steps);
    if (const std::string* field = args.Value("field")) {
        ShowField(*node, *field);
        return;
    }
    const bool reveal = args.Has("show-protected");
    const PasswordNode& r = node->record();

    std::string& out = m_out.text();
    // An empty protected field prints as empty rather than masked, so an unset password shows as
    // unset; other values go through AppendIndentedLines so multi-line notes stay indented.
    const auto field = [&](std::string_view label, std::string_view value, bool secret) {
        out += label;
        out += ": ";
        if (secret && !reveal && !value.empty())
            out += kMask;
        else
            AppendIndentedLines(out, value);
        out += '\n';
    };
    field("Title", r.title, false);
    field("User Name", r.userName, true);
    field("Password", r.password, true);
    field("Hint Question", r.hintQuestion, true);
    field("Hint Answer", r.hintAnswer, true);
    field("Type", r.type, false);
    field("Notes", r.notes, false);
    out += "Icon: " + std::to_string(r.icon) + "\n";
    out += "Kind: " + KindName(r.kind) + "\n";

    // The root and categories print their custom fields as names; items print values, labelled by
    // those names.
    if (NodeResolver::HoldsRecords(*node)) {
        // A category's custom fields are the names its items' custom fields go by.
        for (std::size_t i = 0; i < r.customFields.size(); ++i)
            field("Custom Field " + std::to_string(i + 1) + " Name", r.customFields[i], false);
        return;
    }
    for (std::size_t i = 0; i < r.customFields.size(); ++i)
        field(ItemCustomLabel(*node, i, m_codec), r.customFields[i], false);
}

// Every usage check and the generator options come before Load, so a wrong option fails without
// the password prompt. The record is built in the file's code page and its parent resolved and
// checked. Its password is then typed or generated, and it goes in last among its siblings before
// the file is saved.
void Commands::Add(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    if (steps.empty())
        throw CliError::Usage(
            "the path must end in the title of the new record, as in /Email/Gmail");
    // The last step is the new title, taken literally; an index there would point at a record that
    // already exists.
    if (steps.back().index > 0)
        throw CliError::Usage(
            "the new record's title takes no '[N]'; write a '[' that is part of it as '\\['");
    const bool category = args.Has("category");
    // Exactly one of --category and --item: both, or neither, is refused.
    if (category == args.Has("item"))
        throw CliError::Usage("give either --category or --item");
    const bool generate = args.Has("generate");
    if (category && (args.Has("user") || args.Has("password-prompt") || generate))
        throw CliError::Usage(
            "--user, --password-prompt and --generate are for items; categories have neither");
    if (generate && args.Has("password-prompt"))
        throw CliError::Usage("give either --password-prompt or --generate");
    if (!generate && NamesGeneratorOption(args))
        throw CliError::Usage(
            "--length, --lower, --upper, --digits, --special, --space and --contains go with "
            "--generate");
    std::optional<PasswordGenerator::Options> generatorOptions;
    // The options are checked here, before Load; the password itself is made only once the parent
    // has passed its checks.
    if (generate)
        generatorOptions = GeneratorOptions(args, RememberedGeneratorOptions());

    PasswordNode record;
    record.title = m_codec.ToFile(steps.back().title, "title");
    record.kind = category ? NodeKind::Category : NodeKind::Item;
    // Categories and items each get their own default icon; `edit --field icon=N` can change it
    // later.
    record.icon = category ? kCategoryIcon : kItemIcon;
    if (const std::string* user = args.Value("user"))
        record.userName = m_codec.ToFile(*user, "user name");
    if (const std::string* type = args.Value("type"))
        record.type = m_codec.ToFile(*type, "type");
    if (const std::string* notes = args.Value("notes"))
        record.notes = m_codec.ToFile(WithCrLf(*notes), "notes");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    const Steps parentSteps(steps.begin(), steps.end() - 1);
    TreeNode* parent = resolver.Resolve(parentSteps);
    CheckHoldsRecords(*parent, parentSteps, "can only be added below");
    // The new title is compared in file bytes, with no record to skip.
    CheckTitleFree(*parent, record.title, nullptr, parentSteps, steps.back().title);
    if (args.Has("password-prompt")) {
        const SecretString typed = m_passwords.ReadNew("Item password", "Passwords do not match.");
        record.password = m_codec.ToFile(typed.view(), "item password");
    }
    // --password-prompt and --generate exclude each other by the check above, so at most one of
    // these sets the password.
    if (generatorOptions) {
        const SecretString made(PasswordGenerator().Generate(*generatorOptions));
        record.password = m_codec.ToFile(made.view(), "generated password");
    }

    // Inserted as one named edit; TVI_LAST puts the record after its siblings.
    file.session().Apply(Edit::Insert(parent, TVI_LAST, std::move(record)).Named("Add"));
    WipeRecord(record);
    file.Save();
    // The choice is remembered only after the file is saved, so a failed save keeps the old
    // choice.
    if (generatorOptions)
        RememberGeneratorOptions(*generatorOptions);
}

// Parses and converts every --field value before Load, so a bad name or value fails before the
// password prompt. It then resolves the record and asks for each --field-prompt value. All
// assignments are applied to a copy of the record, which is stored as one edit.
void Commands::Edit(const ParsedArguments& args) {
    const std::vector<std::string>& given = args.Values("field");
    const std::vector<std::string>& prompted = args.Values("field-prompt");
    if (given.empty() && prompted.empty())
        throw CliError::Usage("give at least one --field NAME=VALUE or --field-prompt NAME");

    std::vector<Assignment> assignments;
    for (const std::string& assignment : given) {
        // Splits at the first '=', so a value may hold '=': "notes=a=b" sets the notes to "a=b",
        // and "type=" clears the type.
        const std::size_t eq = assignment.find('=');
        if (eq == std::string::npos)
            throw CliError::Usage("--field takes NAME=VALUE, not '" + assignment + "'");
        const std::string_view name = std::string_view(assignment).substr(0, eq);
        const std::string_view value = std::string_view(assignment).substr(eq + 1);
        Assignment a = FieldNamed(name);
        if (name == "icon") {
            a.icon = ParseIcon(value);
        } else {
            a.value = FieldValue(m_codec, a, value);
        }
        assignments.push_back(std::move(a));
    }
    for (const std::string& name : prompted) {
        // Prompted values are text, so the icon is refused; prompted assignments follow every
        // given one in `assignments`.
        if (name == "icon")
            throw CliError::Usage("the icon is a number; give it as --field icon=N");
        assignments.push_back(FieldNamed(name));
    }

    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);

    // The values asked for come after the master password, in the order of the options.
    for (std::size_t i = given.size(); i < assignments.size(); ++i) {
        Assignment& a = assignments[i];
        const SecretString typed =
            m_passwords.ReadNew("New " + FieldDescription(a), "The two entries do not match.");
        a.value = FieldValue(m_codec, a, typed.view());
    }

    // Assignments are applied in order, so the last one to a field wins: --field title=a --field
    // title=b gives "b", and a prompted value comes after every --field value.
    PasswordNode updated = node->record();
    for (const Assignment& a : assignments) {
        if (a.icon)
            updated.icon = *a.icon;
        else if (a.custom)
            updated.customFields[*a.custom] = a.value.str();
        else
            updated.*(a.text->member) = a.value.str();
    }
    // A changed title is checked against the record's siblings, skipping the record itself; an
    // empty path has no parent steps, so no check runs for it.
    if (updated.title != node->record().title && !steps.empty()) {
        const Steps parentSteps(steps.begin(), steps.end() - 1);
        CheckTitleFree(*node->parent(), updated.title, node, parentSteps,
                       m_codec.ToUtf8(updated.title));
    }
    // SetRecord replaces the whole record, so each field not assigned keeps the value copied
    // above.
    file.session().Apply(Edit::SetRecord(node, std::move(updated)).Named("Edit"));
    WipeRecord(updated);
    file.Save();
}

// Deletes the record at the path as one named edit and saves; the root is refused.
void Commands::Remove(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);
    // Compared with the resolved root, so any path that resolves to the root is refused, the empty
    // one included.
    if (node == resolver.Root()) {
        throw CliError::Failure(
            "the root record cannot be removed; remove the records below it instead");
    }
    file.session().Apply(Edit::Remove(node).Named("Delete"));
    file.Save();
}

// Moves a record so that it is the last of its new parent's children, after refusing the root, a
// move into its own branch, a kind MayMoveBranch does not allow, and a title that clashes.
void Commands::Move(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    const Steps parentSteps = NodePath::Parse(args.Positional(2));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);
    TreeNode* newParent = resolver.Resolve(parentSteps);
    if (node == resolver.Root())
        throw CliError::Failure("the root record cannot be moved");
    // The same parent changes nothing and saves nothing, even when the record is not its parent's
    // last child.
    if (newParent == node->parent())
        return;  // already there, as a drop on its own parent leaves it
    // Checked before MayMoveBranch, so moving a category into its own child gets this message.
    if (newParent->isWithin(node))
        throw CliError::Failure("a record cannot move into its own branch");
    if (!MayMoveBranch(file.tree(), node, newParent)) {
        throw CliError::Failure(node->kind() == NodeKind::Item
                                    ? "an item can only move into a category"
                                    : "a category can only move into the root or a category");
    }
    const std::string title = m_codec.ToUtf8(node->record().title);
    // The title is compared in file bytes; the record is skipped, although it is not yet among the
    // new parent's children.
    CheckTitleFree(*newParent, node->record().title, node, parentSteps, title);
    file.session().Apply(Edit::Move(node, newParent, TVI_LAST).Named("Move"));
    file.Save();
}

// Takes exactly one source: --from goes to ImportFormat, --qlk imports another password file, and
// --csv or --tsv a delimited file. Records go under --into, or under the empty path. The file is
// saved only if its record count changed.
void Commands::Import(const ParsedArguments& args) {
    const std::string* qlk = args.Value("qlk");
    const std::string* csv = args.Value("csv");
    const std::string* tsv = args.Value("tsv");
    const std::string* from = args.Value("from");
    // Each pointer counts as 0 or 1, so the sum is the number of sources given; none, or two and
    // more, is a usage error.
    if ((qlk != nullptr) + (csv != nullptr) + (tsv != nullptr) + (from != nullptr) != 1)
        throw CliError::Usage(
            "give one source: --from FILE, --qlk FILE, --csv FILE or --tsv FILE");
    if (from != nullptr)
        return ImportFormat(args);
    if (args.Value("format") != nullptr)
        throw CliError::Usage("--format goes with --from");
    const Steps steps = NodePath::Parse(args.Value("into") ? *args.Value("into") : "");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const RecordTree& tree = file.tree();
    const NodeResolver resolver(tree, m_codec);
    TreeNode* target = resolver.Resolve(steps);
    CheckHoldsRecords(*target, steps, "can only be imported into");

    // Many records at once are more often a wrong file than a wish; --yes says it is a wish.
    std::size_t largeCount = 0;
    // The importer calls this with the record count when a source is large; the count is kept for
    // the message, and the answer is whether --yes was given.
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
        // Checks the typed password, converted as a master password, against the master password
        // held in the source's settings.
        const PasswordPrompt prompt = [&](const FileSettings& other) {
            const SecretString typed = m_passwords.Read(what);
            const SecretString bytes(m_codec.PasswordToFile(typed.view()));
            return bytes.str() == other.masterPassword;
        };
        const SealedPasswordPrompt sealedPrompt =
            [&](const SealedPromptState& state) -> std::optional<SealedEntry> {
            // After one failed attempt nullopt is returned, so the source's password is asked for
            // only once.
            if (state.failedAttempts > 0)
                return std::nullopt;
            const SecretString typed = m_passwords.Read(what);
            return SealedEntry{SecretString(m_codec.PasswordToFile(typed.view())), false};
        };
        report =
            ImportPasswordFile(source, file.session(), target, prompt, sealedPrompt, m_cipher,
                               confirmLarge);
        // A cancelled import exits with the wrong-password status rather than the general failure.
        if (report.cancelled)
            throw CliError(kExitWrongPassword, source + ": Wrong password.");
    } else {
        source = csv != nullptr ? *csv : *tsv;
        // Lines that cannot be put into the file's code page are skipped, not fatal; skipped lines
        // are listed below with their reasons.
        report = ImportDelimitedFile(source, file.session(), target, csv != nullptr ? "," : "\t",
                                     m_codec.codePage(), UnmappableLines::Skip, confirmLarge);
    }
    if (report.largeImportDeclined) {
        throw CliError::Failure("'" + source + "' holds " + std::to_string(largeCount) +
                                " records; give --yes to import more than " +
                                std::to_string(kLargeImportThreshold) + " at once");
    }

    // A source that adds nothing leaves the file unsaved.
    if (tree.Count() != countBefore)
        file.Save();

    const std::string shownSource = TerminalText::Escaped(source);
    std::string& out = m_out.text();
    out += "Imported " + std::to_string(report.itemsAdded) + " record(s) from '" + shownSource +
           "' into '" + NodePath::Format(steps) + "'.\n";
    for (const auto& skipped : report.skippedLines)
        out += "Skipped line " + std::to_string(skipped.line) + ": " + skipped.reason + "\n";
    // Such records are still imported, only under the source's top-level records, so they get a
    // note rather than a failure.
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
    // A missing --format and an unknown one get the same message, which lists the formats that can
    // be exported.
    const InterchangeFormat* format = name != nullptr ? FormatTable::Find(*name) : nullptr;
    if (format == nullptr || !format->CanExport())
        throw CliError::Usage("give --format with one of: " + FormatTable::Ids(false));
    const bool spreadsheetSafe = args.Has("spreadsheet-safe");
    if (spreadsheetSafe && format->id != "csv")
        throw CliError::Usage("--spreadsheet-safe is for --format csv");
    if (format->kind == InterchangeFormat::Kind::Workbook)
        return ExportWorkbook(args.Positional(0), args.Value("output"));
    ExportFormat(args.Positional(0), *format, args.Value("output"), spreadsheetSafe);
}

// Prints the path and the matched field of each match inside the branch, one per line; the exit
// status is a failure unless at least one match is found.
void Commands::Find(const ParsedArguments& args) {
    // Text that is not UTF-8 is taken to be in the file's code page, as everywhere else.
    std::string text = args.Positional(1);
    // Valid UTF-8 is kept as it is; other bytes are read in the file's code page and converted.
    if (!CodePage::IsValidUtf8(text))
        text = m_codec.ToUtf8(text);
    if (TrimmedSearchText(text).empty())
        throw CliError::Usage("give a text to find; blanks alone find nothing");
    const std::string* below = args.Value("below");
    const Steps titles = NodePath::Parse(below ? *below : "");
    const bool notes = args.Has("notes");

    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const RecordTree& tree = file.tree();
    // Set to failure first and to success at the first match, so no match, or a file without
    // records, ends in the failure status with no output.
    m_exitStatus = kExitFailure;
    // A file without records (another program's new file) holds nothing to find.
    if (titles.empty() && tree.Empty())
        return;
    const NodeResolver resolver(tree, m_codec);
    TreeNode* const branch = resolver.Resolve(titles);

    // Find Next over and over, from the branch's top with a fresh cursor, each time from the
    // last match, until the walk leaves the branch or reaches the end of the tree.
    const TreeNode* const root = resolver.Root();
    SearchState state;
    TreeNode* selected = branch;
    for (;;) {
        // Each search goes on from the previous match with the same state; a result other than
        // Found, or a match outside the branch, ends the loop.
        const SearchOutcome outcome =
            SearchTree(state, tree, selected, text, notes, true, m_codec.codePage());
        if (outcome.result != SearchOutcome::Result::Found || !outcome.node->isWithin(branch))
            break;
        selected = outcome.node;
        m_exitStatus = kExitOk;

        // Paths as `ls` names records, with an index where siblings share a title.
        Steps path;
        // Built from the match up to the root, then reversed, as PathOf builds paths.
        for (const TreeNode* n = selected; n != root; n = n->parent())
            path.push_back({m_codec.ToUtf8(n->record().title), NodeResolver::SiblingIndex(*n)});
        std::reverse(path.begin(), path.end());
        std::string& out = m_out.text();
        out += NodePath::Format(path);
        out += '\t';
        out += MatchedFieldLabel(*selected, outcome.field, m_codec);
        out += '\n';
        m_out.Collected();
    }
}

// Checks the output path and its directory before Load, so an unusable destination fails before
// the password is asked for; then XlsxWorkbook::ExportTree writes the workbook.
void Commands::ExportWorkbook(const std::string& path, const std::string* output) {
    // A workbook is a binary file full of passwords: never for a terminal or a pipe.
    if (output == nullptr || *output == "-")
        throw CliError::Usage("--format xlsx writes a file: give --output FILE.xlsx");
    std::error_code error;
    const auto status = std::filesystem::status(*output, error);
    // An existing regular file passes this check; a directory, device or other kind of file is
    // refused.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw CliError::Usage("'" + *output + "' is not a regular file; give --output FILE.xlsx");

    // An output directory that cannot take the file fails before the password is asked for.
    // The file itself is made only once the password is known, so no half-made file waits
    // beside the output while the prompt does.
    std::filesystem::path directory = std::filesystem::path(*output).parent_path();
    // "report.xlsx" has an empty parent path, so the current directory is checked instead.
    if (directory.empty())
        directory = ".";
    if (!std::filesystem::is_directory(directory, error) ||
        ::access(directory.c_str(), W_OK | X_OK) != 0) {
        throw CliError::Failure("cannot write '" + *output + "': '" + directory.string() +
                                "' is not a directory this user may write to");
    }

    LoadedFile file = Load(path, LoadedFile::Access::Read);
    // ExportTree returns false for a tree without records, reported as nothing to export.
    if (!XlsxWorkbook::ExportTree(file.tree(), m_codec.codePage(), *output))
        throw CliError::Failure("'" + path + "' holds no records; there is nothing to export");
}

// Prints --count passwords (1 by default, up to kMaxGenerateCount); with --strength each is
// followed by its estimated bits, to one decimal, and its rating name, separated by tabs. The
// options used are remembered afterwards.
void Commands::Generate(const ParsedArguments& args) {
    const PasswordGenerator::Options options = GeneratorOptions(args, RememberedGeneratorOptions());
    int count = 1;
    if (const std::string* text = args.Value("count")) {
        const std::optional<int> number = ParseNumber(*text, 1, kMaxGenerateCount);
        if (!number) {
            throw CliError::Usage("the count must be a whole number from 1 to " +
                                  std::to_string(kMaxGenerateCount));
        }
        count = *number;
    }

    const bool strength = args.Has("strength");
    PasswordGenerator generator;
    for (int i = 0; i < count; ++i) {
        const std::string password = generator.Generate(options);
        std::string& out = m_out.text();
        out += password;
        if (strength) {
            const PasswordStrength estimate = PasswordStrength::Estimate(password);
            char bits[32];
            // An estimate of 71.43 bits is written as "\t71.4\t", then the rating name follows.
            std::snprintf(bits, sizeof bits, "\t%.1f\t", estimate.bits());
            out += bits;
            out += estimate.ratingName();
        }
        out += '\n';
        m_out.Collected();
    }
    // Remembered once, after every password is printed.
    RememberGeneratorOptions(options);
}

// Checks every record with HealthCheck, optionally against a breached list. It prints one line per
// finding: the problem name, the path of each record involved and, for a breach, its count. Any
// finding sets kExitFindings.
void Commands::Report(const ParsedArguments& args) {
    // The list is opened before the password is asked for, so a wrong path fails at once.
    std::optional<BreachedList> breached;
    if (const std::string* list = args.Value("breached")) {
        try {
            // A list that cannot be used arrives as std::invalid_argument and is reported as a
            // failure, before Load.
            breached.emplace(*list);
        } catch (const std::invalid_argument& e) {
            throw CliError::Failure(e.what());
        }
    }
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    // A file without records prints nothing and leaves the exit status as it was.
    if (file.tree().Empty())
        return;
    const TreeNode* root = NodeResolver(file.tree(), m_codec).Root();
    const std::vector<HealthEntry> entries = HealthCheck::Collect(file.tree(), m_codec.codePage());
    const HealthReport report = HealthCheck::Run(entries, breached ? &*breached : nullptr);
    // Only where, never what: no line holds a password.
    for (const HealthFinding& finding : report.findings) {
        std::string& out = m_out.text();
        out += HealthCheck::ProblemName(finding.problem);
        for (const std::size_t entry : finding.entries) {
            out += '\t';
            // finding.entries are indexes into `entries`, so that vector must stay unchanged while
            // the report is printed.
            out += PathOf(*entries[entry].node, *root, m_codec);
        }
        if (finding.problem == HealthProblem::Breached)
            out += "\t" + std::to_string(finding.breaches);
        out += '\n';
        m_out.Collected();
    }
    if (!report.findings.empty())
        m_exitStatus = kExitFindings;
}

// Prints an item's one-time code, for now or for the --at time in seconds; the otpauth address
// comes from TotpField::Find, and an address that cannot be parsed is reported with the item's
// path.
void Commands::Totp(const ParsedArguments& args) {
    std::time_t now = std::time(nullptr);
    if (const std::string* at = args.Value("at")) {
        long long seconds = -1;
        // Only whole, non-negative seconds: trailing text, a minus sign or a value too big for
        // long long is refused.
        const auto [end, error] = std::from_chars(at->data(), at->data() + at->size(), seconds);
        if (error != std::errc() || end != at->data() + at->size() || seconds < 0)
            throw CliError::Usage("--at takes a time in seconds since 1970-01-01 UTC, not '" + *at +
                                  "'");
        now = static_cast<std::time_t>(seconds);
    }
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Read);
    const TreeNode* node = NodeResolver(file.tree(), m_codec).Resolve(steps);
    const std::string shownPath = NodePath::Format(steps);
    if (node->kind() != NodeKind::Item)
        throw CliError::Failure("'" + shownPath +
                                "' is not an item; one-time codes belong to items");
    const std::optional<SecretString> address = TotpField::Find(*node);
    if (!address) {
        throw CliError::Failure("'" + shownPath +
                                "' has no one-time code: give its category a custom field named "
                                "TOTP holding an otpauth:// address, or put the address on a "
                                "line of its notes");
    }
    SecretString text;
    // The address is converted from the file's code page straight into a SecretString, so its
    // UTF-8 form is never held in a plain string.
    m_codec.AppendUtf8(text.mutableStr(), address->view());
    try {
        const TotpSettings settings = TotpSettings::FromUri(text.view());
        // The code is printed with a newline whether or not the output is a terminal.
        m_out.Append(settings.CodeAt(now) + "\n");
    } catch (const std::invalid_argument& e) {
        throw CliError::Failure("'" + shownPath + "': " + e.what());
    }
}

}  // namespace quillock::cli
