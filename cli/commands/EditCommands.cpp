// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/NodeResolver.h"
#include "cli/commands/CommandSupport.h"
#include "store/NoteLines.h"
#include "store/Edit.h"
#include "store/SecretString.h"
#include "store/Secrets.h"
#include "store/TreeOperations.h"

namespace quillock::cli {

using namespace support;

namespace {

// The whole text must be a decimal number. std::from_chars skips no blanks and takes no '+', so "
// 3", "+3" and "3x" are all refused, as is anything outside 0..kIconCount-1; "-1" parses but fails
// the icon < 0 test.
std::int32_t ParseIcon(std::string_view text) {
    int icon = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), icon);
    if (error != std::errc() || end != text.data() + text.size() || icon < 0 ||
        icon >= Commands::kIconCount) {
        throw CliError::Usage("the icon must be a whole number from 0 to " +
                              std::to_string(Commands::kIconCount - 1) + ", not '" +
                              std::string(text) + "'");
    }
    return icon;
}

// The companion gives no two siblings the same title, so that its paths stay short; records that
// the window gave one title are told apart by "[N]".
void CheckTitleFree(const TreeNode& parent, const std::string& title, const TreeNode* self,
                    const Steps& parentSteps, std::string_view utf8Title) {
    // Titles are compared as the file's bytes, not as UTF-8. `self` is skipped so that a record
    // never clashes with its own title, and utf8Title is used only in the message.
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const TreeNode* sibling = parent.child(i);
        if (sibling != self && sibling->record().title == title) {
            std::string message = "'" + NodePath::Format(parentSteps) + "' already holds '";
            NodePath::AppendEscaped(message, utf8Title);
            throw CliError::Failure(message + "'; titles must differ among siblings");
        }
    }
}

// A field that `edit` sets, and its new value.
struct Assignment {
    const TextField* text = nullptr;    // a text field, or
    std::optional<std::size_t> custom;  // a custom field (0..3), or
    std::optional<std::int32_t> icon;   // the icon
    // This stays empty until the value is known. A given text holds UTF-8 until Edit converts it
    // once the file is open; a prompted field stays empty until its prompt.
    SecretString value;                 // the file's bytes, for a text or custom field
};

// Which field `name` is, for --field and --field-prompt. Throws CliError (usage) for no field.
Assignment FieldNamed(std::string_view name) {
    // Names are tried in this order: the icon, a custom field name, then the text fields. For the
    // icon the result has no member set, so the caller must set `icon`.
    Assignment a;
    if (name == "icon")
        return a;  // the caller fills in the number
    if (const auto index = CustomFieldIndex(name)) {
        a.custom = index;
        return a;
    }
    const auto it = std::find_if(kTextFields.begin(), kTextFields.end(),
                                 [&](const TextField& f) { return f.name == name; });
    if (it == kTextFields.end()) {
        throw CliError::Usage("unknown field '" + std::string(name) + "'; the fields are " +
                              std::string(kFieldNames));
    }
    a.text = &*it;
    return a;
}

// Callers pass only custom or text assignments; `text` is read when `custom` is empty. The custom
// index is zero-based but shown one-based, so index 2 reads "custom field 3".
std::string FieldDescription(const Assignment& a) {
    if (a.custom)
        return "custom field " + std::to_string(*a.custom + 1);
    return std::string(a.text->description);
}

// The file's bytes for `text` given to the field of `a`; notes keep their lines with CR LF as
// the program writes them.
// `of` names the record (" of 'path'") for a text the file cannot hold.
SecretString FieldValue(const TextCodec& codec, const Assignment& a, std::string_view text,
                        const std::string& of) {
    // Only the notes field has its line breaks made CR LF before conversion. If conversion fails,
    // the error names the field through its description and the record through `of`.
    const bool notes = a.text != nullptr && a.text->member == &PasswordNode::notes;
    return SecretString(
        codec.ToFile(notes ? WithCrLf(text) : std::string(text), FieldDescription(a) + of));
}

}  // namespace

void Commands::Add(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    // All argument checks come before the file is loaded, so a wrong command line fails without
    // the file being opened.
    if (steps.empty())
        throw CliError::Usage(
            "the path must end in the title of the new record, as in /Email/Gmail");
    // A non-zero index on the last step is refused: the title of a new record must be written
    // plainly, with any literal '[' escaped.
    if (steps.back().index > 0)
        throw CliError::Usage(
            "the new record's title takes no '[N]'; write a '[' that is part of it as '\\['");
    const bool category = args.Has("category");
    // The two flags being equal means both or neither were given; exactly one of --category and
    // --item must be.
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
    // The generator options are read and checked now, with the remembered choice passed as the
    // base, so a bad option fails before the file is loaded.
    if (generate)
        generatorOptions = GeneratorOptions(args, RememberedGeneratorOptions());

    // The texts are converted once the file is open: a sealed one takes any character.
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    // `of` names the new record in every conversion error below; for the path /Email/Gmail it is "
    // of 'Gmail'".
    const std::string of = " of '" + steps.back().title + "'";
    PasswordNode record;
    record.title = m_codec.ToFile(steps.back().title, "title" + of);
    record.kind = category ? NodeKind::Category : NodeKind::Item;
    // Both the kind and the default icon follow --category. --user, --type and --notes are
    // optional, and their fields stay empty when they are not given.
    record.icon = category ? kCategoryIcon : kItemIcon;
    if (const std::string* user = args.Value("user"))
        record.userName = m_codec.ToFile(*user, "user name" + of);
    if (const std::string* type = args.Value("type"))
        record.type = m_codec.ToFile(*type, "type" + of);
    if (const std::string* notes = args.Value("notes"))
        record.notes = m_codec.ToFile(WithCrLf(*notes), "notes" + of);

    const NodeResolver resolver(file.tree(), m_codec);
    // A one-step path such as /Gmail leaves no parent steps, so its parent is whatever the empty
    // path resolves to.
    const Steps parentSteps(steps.begin(), steps.end() - 1);
    TreeNode* parent = resolver.Resolve(parentSteps);
    CheckHoldsRecords(*parent, parentSteps, "can only be added below");
    // The record does not exist yet, so no sibling is excluded from the comparison.
    CheckTitleFree(*parent, record.title, nullptr, parentSteps, steps.back().title);
    // The item password is asked for only now, after the file is open and the parent and title
    // checks have passed, so a bad path costs no typing.
    if (args.Has("password-prompt")) {
        const SecretString typed = m_passwords.ReadNew("Item password", "Passwords do not match.");
        record.password = m_codec.ToFile(typed.view(), "item password" + of);
    }
    // --password-prompt and --generate were made exclusive above, so at most one of these two
    // blocks sets the password.
    if (generatorOptions) {
        const SecretString made(PasswordGenerator().Generate(*generatorOptions));
        record.password = m_codec.ToFile(made.view(), "generated password" + of);
    }

    // The record is appended as the parent's last child. WipeRecord then clears whatever secrets
    // the local object still holds after being moved from.
    file.session().Apply(Edit::Insert(parent, TVI_LAST, std::move(record)).Named("Add"));
    WipeRecord(record);
    file.Save();
    // The generator choice is remembered only once Save has returned.
    if (generatorOptions)
        RememberGeneratorOptions(*generatorOptions);
}

void Commands::Edit(const ParsedArguments& args) {
    // Every --field is split and checked before the file is loaded, so a bad name or icon number
    // fails early.
    const std::vector<std::string>& given = args.Values("field");
    const std::vector<std::string>& prompted = args.Values("field-prompt");
    if (given.empty() && prompted.empty())
        throw CliError::Usage("give at least one --field NAME=VALUE or --field-prompt NAME");

    std::vector<Assignment> assignments;
    for (const std::string& assignment : given) {
        // The split is made at the first '=', so the value may itself hold '='. For example,
        // "notes=a=b" sets the notes to "a=b", and "user=" sets an empty user name.
        const std::size_t eq = assignment.find('=');
        if (eq == std::string::npos)
            throw CliError::Usage("--field takes NAME=VALUE, not '" + assignment + "'");
        const std::string_view name = std::string_view(assignment).substr(0, eq);
        const std::string_view value = std::string_view(assignment).substr(eq + 1);
        Assignment a = FieldNamed(name);
        if (name == "icon") {
            // The icon is parsed at once. Other values keep their UTF-8 until the file's codec can
            // convert them.
            a.icon = ParseIcon(value);
        } else {
            // Converted once the file is open, to its texts.
            a.value = SecretString(std::string(value));
        }
        assignments.push_back(std::move(a));
    }
    for (const std::string& name : prompted) {
        if (name == "icon")
            throw CliError::Usage("the icon is a number; give it as --field icon=N");
        // Prompted assignments are appended after every given one; the prompt loop below relies on
        // this by starting at given.size().
        assignments.push_back(FieldNamed(name));
    }

    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);
    // Conversion errors name the record by the path as typed, e.g. " of '/Email/Gmail'".
    const std::string of = " of '" + args.Positional(1) + "'";
    for (Assignment& a : assignments) {
        // Empty values are skipped. This also leaves the prompted assignments, which are still
        // empty, for the loop below.
        if (!a.icon && !a.value.empty())
            a.value = FieldValue(m_codec, a, a.value.view(), of);
    }

    // The values asked for come after the master password, in the order of the options.
    for (std::size_t i = given.size(); i < assignments.size(); ++i) {
        Assignment& a = assignments[i];
        // ReadNew is given the mismatch message for the case where the two entries differ; each
        // answer is converted exactly like a given value.
        const SecretString typed =
            m_passwords.ReadNew("New " + FieldDescription(a), "The two entries do not match.");
        a.value = FieldValue(m_codec, a, typed.view(), of);
    }

    // The changes go onto a copy of the record in option order. When a field is named twice the
    // later value wins, so a prompted value beats a given one.
    PasswordNode updated = node->record();
    for (const Assignment& a : assignments) {
        if (a.icon)
            updated.icon = *a.icon;
        else if (a.custom)
            updated.customFields[*a.custom] = a.value.str();
        else
            updated.*(a.text->member) = a.value.str();
    }
    // Title clashes are checked only when the title changes, and never for the root (empty steps),
    // which has no siblings; the node itself is skipped in the comparison.
    if (updated.title != node->record().title && !steps.empty()) {
        const Steps parentSteps(steps.begin(), steps.end() - 1);
        CheckTitleFree(*node->parent(), updated.title, node, parentSteps,
                       m_codec.ToUtf8(updated.title));
    }
    // The whole record is replaced in one edit, and then the local copy's secrets are wiped.
    file.session().Apply(Edit::SetRecord(node, std::move(updated)).Named("Edit"));
    WipeRecord(updated);
    file.Save();
}

void Commands::Remove(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);
    // Only the root is refused here. Any other resolved node is removed in one edit named "Delete"
    // before the save.
    if (node == resolver.Root()) {
        throw CliError::Failure(
            "the root record cannot be removed; remove the records below it instead");
    }
    file.session().Apply(Edit::Remove(node).Named("Delete"));
    file.Save();
}

void Commands::Move(const ParsedArguments& args) {
    const Steps steps = NodePath::Parse(args.Positional(1));
    // The second path names the new parent, not a new title; the record keeps its own title.
    const Steps parentSteps = NodePath::Parse(args.Positional(2));
    LoadedFile file = Load(args.Positional(0), LoadedFile::Access::Write);
    ConfirmRepairIfAsked(file, args);
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(steps);
    TreeNode* newParent = resolver.Resolve(parentSteps);
    if (node == resolver.Root())
        throw CliError::Failure("the root record cannot be moved");
    // Moving a record to its current parent returns before any edit or save, so the file stays as
    // it was and the record keeps its place among its siblings.
    if (newParent == node->parent())
        return;  // already there, as a drop on its own parent leaves it
    // This refuses a move that would put the branch somewhere inside itself.
    if (newParent->isWithin(node))
        throw CliError::Failure("a record cannot move into its own branch");
    // MayMoveBranch decides what kind of parent is allowed; the message is chosen by the moving
    // node's kind.
    if (!MayMoveBranch(file.tree(), node, newParent)) {
        throw CliError::Failure(node->kind() == NodeKind::Item
                                    ? "an item can only move into a category"
                                    : "a category can only move into the root or a category");
    }
    const std::string title = m_codec.ToUtf8(node->record().title);
    // The title is compared with the new parent's children, skipping the node itself; the UTF-8
    // title is used only for the message.
    CheckTitleFree(*newParent, node->record().title, node, parentSteps, title);
    // The record is placed as the new parent's last child.
    file.session().Apply(Edit::Move(node, newParent, TVI_LAST).Named("Move"));
    file.Save();
}

}  // namespace quillock::cli
