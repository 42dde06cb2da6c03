// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's verbs for copies of one file that a sync tool kept apart: `merge` and
// `conflicts`.

#include <chrono>
#include <filesystem>
#include <memory>

#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/NodePath.h"
#include "cli/TerminalText.h"
#include "store/ConflictCopies.h"
#include "store/FormatTable.h"
#include "store/Merge.h"
#include "store/MergeSource.h"
#include "store/SystemRandomSource.h"
#include "store/TitlePath.h"

namespace quillock::cli {
namespace {

// Carries out the command-line `merge` and `conflicts` verbs. Merge loads the open file, reads the
// other copy through MergeSource with an optional --format and the passwords asked for it, and
// builds a quillock::Merge from both trees. It then prints one tab-separated line per change,
// naming records by PathText's title paths, and one escaped line per record of the other copy that
// was left out. Unless --dry-run is given, the merge's edit is applied to the session and the file
// is saved when Apply reports true, and any conflict sets kExitConflicts. Conflicts prints each
// copy ConflictCopies::Find reports for a path, one escaped line apiece.
std::string PathText(const TreeNode& node, const TextCodec& codec) {
    std::vector<NodePath::Step> steps;
    for (const TitlePath::Step& step : TitlePath::Of(node))
        steps.push_back({codec.ToUtf8(step.title), step.index});
    return NodePath::Format(steps);
}

// Milliseconds since the Unix epoch by the system clock, the time stamp the merge is given.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void Commands::Merge(const ParsedArguments& args) {
    const bool dryRun = args.Has("dry-run");
    const std::string& otherPath = args.Positional(1);
    LoadedFile file =
        Load(args.Positional(0), dryRun ? LoadedFile::Access::Read : LoadedFile::Access::Write);
    if (args.Has("repair"))
        file.ConfirmRepair();

    FormatImportSource source;
    source.path = otherPath;
    if (const std::string* id = args.Value("format")) {
        source.format = FormatTable::Find(*id);
        // A --format id that names no format, or names one that cannot import, is a usage error.
        if (source.format == nullptr || !source.format->CanImport())
            throw CliError::Usage("unknown format '" + *id + "'; merge takes " +
                                  FormatTable::Ids(true));
    }
    AskOtherFilePasswords(source);
    MergeSource other = MergeSource::Read(source, file.session());
    // Read leaving the tree empty is taken as a wrong password for the other file.
    if (!other.tree)
        throw CliError(kExitWrongPassword, otherPath + ": Wrong password.");

    // Kept versions are titled with the other file's name, in the open file's text.
    const std::string otherName = std::filesystem::path(otherPath).filename().string();
    // other.tree is moved into the merge and not used after this, while other.notMerged still is;
    // when the file name has characters the open file's text cannot hold, the words "the other
    // file" are used instead.
    const quillock::Merge merge(file.tree(), std::move(other.tree),
                                m_codec.TryToFile(otherName).value_or("the other file"), NowMs(),
                                SystemRandomSource::Shared());

    std::string& out = m_out.text();
    for (const MergeChange& change : merge.Changes()) {
        switch (change.kind) {
            case MergeChange::Kind::Added:
                out += "added\t" + PathText(*change.other, m_codec);
                break;
            case MergeChange::Kind::Changed:
            case MergeChange::Kind::Conflict:
                out += change.kind == MergeChange::Kind::Changed ? "changed\t" : "conflict\t";
                out += PathText(*change.local, m_codec);
                for (RecordField field : change.fields)
                    out += "\t" + std::string(RecordFieldName(field));
                break;
            case MergeChange::Kind::Moved:
                out += "moved\t" + PathText(*change.local, m_codec) + "\t" +
                       PathText(*change.other, m_codec);
                break;
            case MergeChange::Kind::DeletedInOther:
                out += "deleted-in-other\t" + PathText(*change.local, m_codec);
                break;
        }
        out += '\n';
    }
    for (const std::string& lost : other.notMerged)
        out += "left out\t" + TerminalText::Escaped(lost) + "\n";
    if (!dryRun && file.session().Apply(merge.MakeEdit()))
        file.Save();
    // Conflicts set their exit status even on a dry run, after every line has been printed.
    if (merge.Count(MergeChange::Kind::Conflict) > 0)
        m_exitStatus = kExitConflicts;
}

void Commands::Conflicts(const ParsedArguments& args) {
    std::string& out = m_out.text();
    for (const std::string& copy : ConflictCopies::Find(args.Positional(0)))
        out += TerminalText::Escaped(copy) + "\n";
}

}  // namespace quillock::cli
