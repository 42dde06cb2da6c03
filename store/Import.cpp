#include "store/Import.h"

#include <cstring>

#include "store/AtomicFile.h"
#include "store/PasswordFileReader.h"

namespace quillock {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view line) {
    const auto first = line.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = line.find_last_not_of(kWhiteSpace);
    return line.substr(first, last - first + 1);
}

// Splits a line into the six columns; the sixth takes the rest of the line, separators and all.
// Columns that the line does not reach stay empty.
PasswordNode SplitLine(std::string_view line, std::string_view separator) {
    PasswordNode node;
    node.icon = kItemIcon;
    node.kind = NodeKind::Item;
    std::string* columns[] = {&node.title,        &node.userName,   &node.password,
                              &node.hintQuestion, &node.hintAnswer, &node.notes};
    std::size_t start = 0;
    for (std::size_t c = 0; c < 6; ++c) {
        const auto end = c < 5 ? line.find(separator, start) : std::string_view::npos;
        if (end == std::string_view::npos) {
            columns[c]->assign(line.substr(start));
            break;
        }
        columns[c]->assign(line.substr(start, end - start));
        start = end + separator.size();
    }
    return node;
}

}  // namespace

ImportReport ImportPasswordFile(const std::string& path, RecordTree& tree, TreeNode* target,
                                const PasswordPrompt& prompt, const FieldCipher& cipher) {
    const std::string bytes = ReadWholeFile(path);
    PasswordFileReader reader(bytes, path, cipher);
    // The imported file's settings serve the password prompt only; the open file keeps its own.
    const FileSettings imported = reader.ReadHeader();
    ImportReport report;
    if (prompt && !prompt(imported)) {
        report.cancelled = true;
        return report;
    }
    // Read everything aside first, so a file that turns out damaged half-way adds nothing.
    RecordTree incoming;
    report.misplacedRecords = reader.ReadRecords(incoming, NodeKind::Category);
    report.itemsAdded = incoming.Count();
    tree.AdoptChildren(target, incoming);
    return report;
}

ImportReport ImportDelimitedText(std::string_view text, RecordTree& tree, TreeNode* target,
                                 std::string_view separator, const CodePage& codePage,
                                 UnmappableLines unmappable) {
    ImportReport report;
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text =
            text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    // Text that is valid UTF-8 is this platform's own text and is converted into the file's code
    // page; anything else is taken to be in the code page already.
    const bool utf8 = CodePage::IsValidUtf8(text);
    if (utf8 && text.starts_with(kUtf8ByteOrderMark))
        text.remove_prefix(kUtf8ByteOrderMark.size());

    RecordTree incoming;
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        ++lineNumber;
        const auto end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;

        line = Trim(line);
        if (line.empty())
            continue;
        std::string converted;
        if (utf8) {
            auto bytes = codePage.FromUtf8(line);
            if (!bytes) {
                report.skippedLines.push_back(
                    {lineNumber, "it holds characters that the file's code page (" +
                                     codePage.name() + ") cannot store"});
                continue;
            }
            converted = std::move(*bytes);
            line = converted;
        }
        incoming.Insert(nullptr, TVI_LAST, SplitLine(line, separator));
    }
    if (unmappable == UnmappableLines::ImportNothing && !report.skippedLines.empty())
        return report;
    report.itemsAdded = incoming.Count();
    tree.AdoptChildren(target, incoming);
    return report;
}

ImportReport ImportDelimitedFile(const std::string& path, RecordTree& tree, TreeNode* target,
                                 std::string_view separator, const CodePage& codePage,
                                 UnmappableLines unmappable) {
    const std::string text = ReadWholeFile(path);
    return ImportDelimitedText(text, tree, target, separator, codePage, unmappable);
}

}  // namespace quillock
