#include "cli/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliError.h"
#include "cli/CsvExporter.h"
#include "cli/JsonExporter.h"
#include "cli/NodePath.h"
#include "cli/NodeResolver.h"
#include "export/XlsxWorkbook.h"
#include "store/Import.h"
#include "store/PasswordFile.h"
#include "store/PasswordGenerator.h"
#include "store/PasswordStrength.h"
#include "store/TreeOperations.h"
#include "store/TreeSearch.h"

namespace quillock::cli {
namespace {

constexpr std::string_view kMask = "********";

// The text fields `edit` can set, by the names it takes them by.
struct TextField {
    std::string_view name;
    std::string_view description;  // for errors
    std::string PasswordNode::*member;
};
constexpr std::array<TextField, 7> kTextFields{{
    {"title", "title", &PasswordNode::title},
    {"userName", "user name", &PasswordNode::userName},
    {"password", "password", &PasswordNode::password},
    {"hintQuestion", "hint question", &PasswordNode::hintQuestion},
    {"hintAnswer", "hint answer", &PasswordNode::hintAnswer},
    {"type", "type", &PasswordNode::type},
    {"notes", "notes", &PasswordNode::notes},
}};
constexpr std::string_view kFieldNames =
    "title, userName, password, hintQuestion, hintAnswer, type, notes, icon, custom1..custom4";

// Notes are kept with Windows line breaks, as the program's editor writes them; a line break
// given on the command line is a plain LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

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
    return std::to_string(static_cast<std::int32_t>(kind)) + " (unknown)";
}

// A whole number from `min` to `max`; nullopt for anything else.
std::optional<int> ParseNumber(std::string_view text, int min, int max) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < min || number > max)
        return std::nullopt;
    return number;
}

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

// "custom1".."custom4" as 0..3.
std::optional<std::size_t> CustomFieldIndex(std::string_view name) {
    if (name.size() == 7 && name.starts_with("custom") && name[6] >= '1' && name[6] <= '4')
        return static_cast<std::size_t>(name[6] - '1');
    return std::nullopt;
}

// Paths must name one record, so a title may not be taken twice among siblings.
void CheckTitleFree(const TreeNode& parent, const std::string& title, const TreeNode* self,
                    const std::vector<std::string>& parentTitles, std::string_view utf8Title) {
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const TreeNode* sibling = parent.child(i);
        if (sibling != self && sibling->record().title == title) {
            std::string message = "'" + NodePath::Format(parentTitles) + "' already holds '";
            NodePath::AppendEscaped(message, utf8Title);
            throw CliError::Failure(message + "'; titles must differ among siblings");
        }
    }
}

// The name `show` gives an item's custom field: the one its category gives it, or the default.
std::string ItemCustomLabel(const TreeNode& item, std::size_t i, const TextCodec& codec) {
    const TreeNode* parent = item.parent();
    const std::string* name =
        parent != nullptr && !parent->isTop() ? &parent->record().customFields[i] : nullptr;
    return name == nullptr || name->empty() ? "Custom Field " + std::to_string(i + 1)
                                            : codec.ToUtf8(*name);
}

// The name of a field that a search matched (a SearchState field index, or -1 for the notes),
// as `show` names it.
std::string MatchedFieldLabel(const TreeNode& node, int field, const TextCodec& codec) {
    static constexpr const char* kFixed[] = {"Title",         "User Name",   "Password",
                                             "Hint Question", "Hint Answer", "Type"};
    if (field < 0)
        return "Notes";
    if (field < 6 && (field == 0 || node.kind() == NodeKind::Item))
        return kFixed[field];
    if (node.kind() == NodeKind::Item)
        return ItemCustomLabel(node, static_cast<std::size_t>(field - 6), codec);
    return "Custom Field " + std::to_string(field) + " Name";
}

void CheckHoldsRecords(const TreeNode& node, const std::vector<std::string>& titles,
                       std::string_view action) {
    if (NodeResolver::HoldsRecords(node))
        return;
    const std::string what = node.kind() == NodeKind::Item ? "an item" : "not a category";
    throw CliError::Failure("'" + NodePath::Format(titles) + "' is " + what + "; records " +
                            std::string(action) + " the root or a category");
}

}  // namespace

void Commands::Create(const ParsedArguments& args) {
    const std::string& path = args.Positional(0);
    const std::string question = m_codec.ToFile(
        args.Value("hint-question") ? *args.Value("hint-question") : "", "hint question");
    const std::string answer =
        m_codec.ToFile(args.Value("hint-answer") ? *args.Value("hint-answer") : "", "hint answer");

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        throw CliError::Failure("'" + path +
                                "' exists already; create makes new files and overwrites none");
    }

    const std::string first = m_passwords.Read("New password");
    const std::string second = m_passwords.Read("Confirm password");
    if (first != second)
        throw CliError::Failure("Passwords do not match.");
    const std::string password = m_codec.ToFile(first, "new password");

    RecordTree tree;
    PasswordNode root;
    root.title = kNewRootTitle;
    root.kind = NodeKind::Root;
    root.icon = 0;
    InsertNode(tree, nullptr, root);
    WritePasswordFile(path, tree, FileSettings::NewFile(password, question, answer), m_cipher);
}

void Commands::List(const ParsedArguments& args) {
    const std::vector<std::string> titles = NodePath::Parse(args.PositionalOr(1, ""));
    LoadedFile file = Load(args.Positional(0));
    // A file without records (another program's new file) lists as empty rather than failing.
    if (titles.empty() && file.tree().Empty())
        return;
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(titles);
    const bool recursive = args.Has("recursive");

    // Pre-order with a stack of its own: any depth is safe. Each frame is a sibling chain.
    struct Frame {
        const TreeNode* parent;
        std::size_t next;
    };
    std::vector<Frame> stack{{node, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.parent->childCount()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* child = frame.parent->child(frame.next++);
        std::string& out = m_out.text();
        out.append(2 * (stack.size() - 1), ' ');
        resolver.AppendListName(out, *child);
        out += '\n';
        m_out.Collected();
        if (recursive && child->hasChildren())
            stack.push_back({child, 0});
    }
}

void Commands::AppendIndentedLines(std::string& out, std::string_view bytes) const {
    const std::string text = m_codec.ToUtf8(bytes);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\n  ";
        } else {
            out += c;
        }
    }
}

void Commands::Show(const ParsedArguments& args) {
    const std::vector<std::string> titles = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0));
    const NodeResolver resolver(file.tree(), m_codec);
    const TreeNode* node = resolver.Resolve(titles);
    const bool reveal = args.Has("show-protected");
    const PasswordNode& r = node->record();

    std::string& out = m_out.text();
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

    if (NodeResolver::HoldsRecords(*node)) {
        // A category's custom fields are the names its items' custom fields go by.
        for (std::size_t i = 0; i < r.customFields.size(); ++i)
            field("Custom Field " + std::to_string(i + 1) + " Name", r.customFields[i], false);
        return;
    }
    for (std::size_t i = 0; i < r.customFields.size(); ++i)
        field(ItemCustomLabel(*node, i, m_codec), r.customFields[i], false);
}

void Commands::Add(const ParsedArguments& args) {
    const std::vector<std::string> titles = NodePath::Parse(args.Positional(1));
    if (titles.empty())
        throw CliError::Usage(
            "the path must end in the title of the new record, as in /Email/Gmail");
    const bool category = args.Has("category");
    if (category == args.Has("item"))
        throw CliError::Usage("give either --category or --item");
    if (category && (args.Has("user") || args.Has("password-prompt")))
        throw CliError::Usage(
            "--user and --password-prompt are for items; categories have neither");

    PasswordNode record;
    record.title = m_codec.ToFile(titles.back(), "title");
    record.kind = category ? NodeKind::Category : NodeKind::Item;
    record.icon = category ? kCategoryIcon : kItemIcon;
    if (const std::string* user = args.Value("user"))
        record.userName = m_codec.ToFile(*user, "user name");
    if (const std::string* type = args.Value("type"))
        record.type = m_codec.ToFile(*type, "type");
    if (const std::string* notes = args.Value("notes"))
        record.notes = m_codec.ToFile(WithCrLf(*notes), "notes");

    LoadedFile file = Load(args.Positional(0));
    const NodeResolver resolver(file.tree(), m_codec);
    const std::vector<std::string> parentTitles(titles.begin(), titles.end() - 1);
    TreeNode* parent = resolver.Resolve(parentTitles);
    CheckHoldsRecords(*parent, parentTitles, "can only be added below");
    CheckTitleFree(*parent, record.title, nullptr, parentTitles, titles.back());
    if (args.Has("password-prompt"))
        record.password = m_codec.ToFile(m_passwords.Read("Item password"), "item password");

    InsertNode(file.tree(), parent, record);
    file.Save();
}

void Commands::Edit(const ParsedArguments& args) {
    const std::vector<std::string>& assignments = args.Values("field");
    if (assignments.empty())
        throw CliError::Usage("give at least one --field NAME=VALUE");

    std::vector<std::function<void(PasswordNode&)>> edits;
    for (const std::string& assignment : assignments) {
        const std::size_t eq = assignment.find('=');
        if (eq == std::string::npos)
            throw CliError::Usage("--field takes NAME=VALUE, not '" + assignment + "'");
        const std::string_view name = std::string_view(assignment).substr(0, eq);
        const std::string_view value = std::string_view(assignment).substr(eq + 1);

        if (name == "icon") {
            const std::int32_t icon = ParseIcon(value);
            edits.push_back([icon](PasswordNode& r) { r.icon = icon; });
        } else if (const auto index = CustomFieldIndex(name)) {
            std::string bytes = m_codec.ToFile(value, "custom field " + std::to_string(*index + 1));
            edits.push_back([index, bytes](PasswordNode& r) { r.customFields[*index] = bytes; });
        } else {
            const auto it = std::find_if(kTextFields.begin(), kTextFields.end(),
                                         [&](const TextField& f) { return f.name == name; });
            if (it == kTextFields.end()) {
                throw CliError::Usage("unknown field '" + std::string(name) + "'; the fields are " +
                                      std::string(kFieldNames));
            }
            std::string bytes = m_codec.ToFile(
                it->member == &PasswordNode::notes ? WithCrLf(value) : std::string(value),
                it->description);
            const auto member = it->member;
            edits.push_back([member, bytes](PasswordNode& r) { r.*member = bytes; });
        }
    }

    const std::vector<std::string> titles = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0));
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(titles);

    PasswordNode updated = node->record();
    for (const auto& edit : edits)
        edit(updated);
    if (updated.title != node->record().title && !titles.empty()) {
        const std::vector<std::string> parentTitles(titles.begin(), titles.end() - 1);
        CheckTitleFree(*node->parent(), updated.title, node, parentTitles,
                       m_codec.ToUtf8(updated.title));
    }
    file.tree().SetRecord(node, std::move(updated));
    file.Save();
}

void Commands::Remove(const ParsedArguments& args) {
    const std::vector<std::string> titles = NodePath::Parse(args.Positional(1));
    LoadedFile file = Load(args.Positional(0));
    const NodeResolver resolver(file.tree(), m_codec);
    TreeNode* node = resolver.Resolve(titles);
    if (node == resolver.Root()) {
        throw CliError::Failure(
            "the root record cannot be removed; remove the records below it instead");
    }
    DeleteBranch(file.tree(), node);
    file.Save();
}

void Commands::Import(const ParsedArguments& args) {
    const std::string* qlk = args.Value("qlk");
    const std::string* csv = args.Value("csv");
    const std::string* tsv = args.Value("tsv");
    if ((qlk != nullptr) + (csv != nullptr) + (tsv != nullptr) != 1)
        throw CliError::Usage("give one source: --qlk FILE, --csv FILE or --tsv FILE");
    const std::vector<std::string> titles =
        NodePath::Parse(args.Value("into") ? *args.Value("into") : "");

    LoadedFile file = Load(args.Positional(0));
    RecordTree& tree = file.tree();
    const NodeResolver resolver(tree, m_codec);
    TreeNode* target = resolver.Resolve(titles);
    CheckHoldsRecords(*target, titles, "can only be imported into");

    const std::size_t countBefore = tree.Count();
    ImportReport report;
    std::string source;
    if (qlk != nullptr) {
        source = *qlk;
        const PasswordPrompt prompt = [&](const FileSettings& other) {
            return m_codec.PasswordToFile(m_passwords.Read("Master password of " + source)) ==
                   other.masterPassword;
        };
        report = ImportPasswordFile(source, tree, target, prompt, m_cipher);
        if (report.cancelled)
            throw CliError(kExitWrongPassword, source + ": Wrong password.");
    } else {
        source = csv != nullptr ? *csv : *tsv;
        report = ImportDelimitedFile(source, tree, target, csv != nullptr ? "," : "\t",
                                     m_codec.codePage(), UnmappableLines::Skip);
    }

    if (tree.Count() != countBefore)
        file.Save();

    std::string& out = m_out.text();
    out += "Imported " + std::to_string(report.itemsAdded) + " record(s) from '" + source +
           "' into '" + NodePath::Format(titles) + "'.\n";
    for (const auto& skipped : report.skippedLines)
        out += "Skipped line " + std::to_string(skipped.line) + ": " + skipped.reason + "\n";
    if (report.misplacedRecords > 0) {
        out += std::to_string(report.misplacedRecords) + " record(s) of '" + source +
               "' name a parent that is not in that file; they were imported with its top-level "
               "records.\n";
    }
}

void Commands::Export(const ParsedArguments& args) {
    const std::string* format = args.Value("format");
    if (format == nullptr || (*format != "json" && *format != "csv" && *format != "xlsx"))
        throw CliError::Usage("give --format json, --format csv or --format xlsx");
    const std::string* output = args.Value("output");
    if (*format == "xlsx") {
        ExportWorkbook(args.Positional(0), output);
        return;
    }
    if (output != nullptr)
        throw CliError::Usage("--output is for --format xlsx; json and csv go to standard output");

    LoadedFile file = Load(args.Positional(0));
    if (*format == "json") {
        JsonExporter(m_codec, m_out).Write(file.tree(), file.settings());
        return;
    }
    if (const std::size_t damaged = CsvExporter(m_codec, m_out).Write(file.tree())) {
        std::fprintf(m_err,
                     "quillock-cli: warning: %zu item(s) will not import back as they are: "
                     "comma-separated text cannot keep a comma before the notes, a line break, "
                     "white space at the ends of a line or a byte the code page leaves "
                     "undefined\n",
                     damaged);
    }
}

void Commands::Find(const ParsedArguments& args) {
    // Text that is not UTF-8 is taken to be in the file's code page, as everywhere else.
    std::string text = args.Positional(1);
    if (!CodePage::IsValidUtf8(text))
        text = m_codec.ToUtf8(text);
    if (TrimmedSearchText(text).empty())
        throw CliError::Usage("give a text to find; blanks alone find nothing");
    const std::string* below = args.Value("below");
    const std::vector<std::string> titles = NodePath::Parse(below ? *below : "");
    const bool notes = args.Has("notes");

    LoadedFile file = Load(args.Positional(0));
    const RecordTree& tree = file.tree();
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
        const SearchOutcome outcome =
            SearchTree(state, tree, selected, text, notes, true, m_codec.codePage());
        if (outcome.result != SearchOutcome::Result::Found || !outcome.node->isWithin(branch))
            break;
        selected = outcome.node;
        m_exitStatus = kExitOk;

        std::vector<std::string> path;
        for (const TreeNode* n = selected; n != root; n = n->parent())
            path.push_back(m_codec.ToUtf8(n->record().title));
        std::reverse(path.begin(), path.end());
        std::string& out = m_out.text();
        out += NodePath::Format(path);
        out += '\t';
        out += MatchedFieldLabel(*selected, outcome.field, m_codec);
        out += '\n';
        m_out.Collected();
    }
}

void Commands::ExportWorkbook(const std::string& path, const std::string* output) {
    // A workbook is a binary file full of passwords: never for a terminal or a pipe.
    if (output == nullptr || *output == "-")
        throw CliError::Usage("--format xlsx writes a file: give --output FILE.xlsx");
    std::error_code error;
    const auto status = std::filesystem::status(*output, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw CliError::Usage("'" + *output + "' is not a regular file; give --output FILE.xlsx");

    // An output directory that cannot take the file fails before the password is asked for.
    // The file itself is made only once the password is known, so no half-made file waits
    // beside the output while the prompt does.
    std::filesystem::path directory = std::filesystem::path(*output).parent_path();
    if (directory.empty())
        directory = ".";
    if (!std::filesystem::is_directory(directory, error) ||
        ::access(directory.c_str(), W_OK | X_OK) != 0) {
        throw CliError::Failure("cannot write '" + *output + "': '" + directory.string() +
                                "' is not a directory this user may write to");
    }

    LoadedFile file = Load(path);
    if (!XlsxWorkbook::ExportTree(file.tree(), m_codec.codePage(), *output))
        throw CliError::Failure("'" + path + "' holds no records; there is nothing to export");
}

void Commands::Generate(const ParsedArguments& args) {
    using Group = PasswordGenerator::Group;
    PasswordGenerator::Options options;
    const std::pair<const char*, Group> groupOptions[] = {
        {"lower", Group::LowerCase}, {"upper", Group::UpperCase}, {"digits", Group::Digits},
        {"special", Group::Special}, {"space", Group::Space},
    };
    // Naming any group chooses exactly the groups named; naming none keeps the dialog's choice.
    if (std::any_of(std::begin(groupOptions), std::end(groupOptions),
                    [&](const auto& g) { return args.Has(g.first); })) {
        for (const auto& [name, group] : groupOptions)
            options.Select(group, args.Has(name));
    }
    if (const std::string* contains = args.Value("contains"))
        options.contains = *contains;
    if (const std::string* length = args.Value("length")) {
        const std::optional<int> number = ParseNumber(*length, 0, PasswordGenerator::kMaxLength);
        if (!number)
            throw CliError::Usage(PasswordGenerator::LengthRangeMessage());
        options.length = *number;
    }
    int count = 1;
    if (const std::string* text = args.Value("count")) {
        const std::optional<int> number = ParseNumber(*text, 1, kMaxGenerateCount);
        if (!number) {
            throw CliError::Usage("the count must be a whole number from 1 to " +
                                  std::to_string(kMaxGenerateCount));
        }
        count = *number;
    }
    if (const auto refusal = PasswordGenerator::Check(options))
        throw CliError::Usage(refusal->message);

    const bool strength = args.Has("strength");
    PasswordGenerator generator;
    for (int i = 0; i < count; ++i) {
        const std::string password = generator.Generate(options);
        std::string& out = m_out.text();
        out += password;
        if (strength) {
            const PasswordStrength estimate = PasswordStrength::Estimate(password);
            char bits[32];
            std::snprintf(bits, sizeof bits, "\t%.1f\t", estimate.bits());
            out += bits;
            out += estimate.ratingName();
        }
        out += '\n';
        m_out.Collected();
    }
}

}  // namespace quillock::cli
