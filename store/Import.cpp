// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Import.h"

#include <algorithm>
#include <cstring>

#include "store/AtomicFile.h"
#include "store/PasswordFileReader.h"
#include "store/Secrets.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"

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

// Calls `visit` with the number and the trimmed text of every line that is not blank.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        ++lineNumber;
        const auto end = text.find('\n', pos);
        const std::string_view line =
            Trim(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty())
            visit(lineNumber, line);
    }
}

}  // namespace

namespace {

ImportReport ImportLegacyBytes(std::string_view bytes, const std::string& path, FileSession& session,
                               TreeNode* target, const PasswordPrompt& prompt,
                               const FieldCipher& cipher, const LargeImportCheck& confirmLarge,
                               const CodePage& sourceText) {
    PasswordFileReader reader(bytes, path, cipher);
    // The imported file's settings serve the password prompt only; the open file keeps its own.
    FileSettings imported = reader.ReadHeader();
    struct WipeOnExit {
        FileSettings& s;
        ~WipeOnExit() { WipeSecrets(s); }
    } wipeImported{imported};
    ImportReport report;
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(reader.RecordCount(), 0));
    if (count > kLargeImportThreshold && confirmLarge && !confirmLarge(count)) {
        report.largeImportDeclined = true;
        return report;
    }
    if (prompt && !prompt(imported)) {
        report.cancelled = true;
        return report;
    }
    // The imported records start one level below the target; the limit on nesting counts from
    // the open tree's top, so that the import cannot make it deeper than a read could. (A target
    // that is already that deep still takes the imported top level.)
    std::size_t targetLevel = 0;
    for (const TreeNode* n = target; n != nullptr && !n->isTop(); n = n->parent())
        ++targetLevel;
    const std::size_t levels = targetLevel + 1 < kMaxTreeDepth ? kMaxTreeDepth - targetLevel : 1;
    // Read everything aside first, so a file that turns out damaged half-way adds nothing.
    RecordTree incoming;
    const PasswordFileReader::Placement placement =
        reader.ReadRecords(incoming, NodeKind::Category, levels);
    report.misplacedRecords = placement.misplaced;
    report.tooDeepRecords = placement.tooDeep;
    report.itemsAdded = incoming.Count();
    // The records join the open file's texts: a character the open file cannot hold refuses
    // the import, naming it, before anything is added.
    try {
        RecodeDetachedTree(incoming, sourceText, session.TextEncoding());
    } catch (const StoreError& e) {
        throw StoreError(StoreError::Code::InvalidEdit, path, e.detail());
    }
    session.Apply(Edit::Import(target, incoming).Named("Import"));
    return report;
}

}  // namespace

ImportReport ImportPasswordBytes(std::string_view bytes, const std::string& path, FileSession& session,
                                 TreeNode* target, const PasswordPrompt& prompt,
                                 const SealedPasswordPrompt& sealedPrompt,
                                 const FieldCipher& cipher, const LargeImportCheck& confirmLarge) {
    if (!SealedFile::IsSealed(bytes))
        return ImportLegacyBytes(bytes, path, session, target, prompt, cipher, confirmLarge,
                                 session.LegacyCodePage());
    SealedFile::Opened details;
    const std::optional<SecretString> legacy =
        UnlockSealedBytes(bytes, path, sealedPrompt, nullptr, nullptr, nullptr, &details,
                          session.LegacyCodePage());
    if (!legacy) {
        ImportReport report;
        report.cancelled = true;
        return report;
    }
    if (SealedFile::IsSealed(legacy->view()))
        throw StoreError(StoreError::Code::Damaged, path, "");
    return ImportLegacyBytes(legacy->view(), path, session, target, {}, cipher, confirmLarge,
                             details.utf8Text ? CodePage::Utf8() : session.LegacyCodePage());
}

ImportReport ImportPasswordBytes(std::string_view bytes, const std::string& path, FileSession& session,
                                 TreeNode* target, const PasswordPrompt& prompt,
                                 const FieldCipher& cipher, const LargeImportCheck& confirmLarge) {
    return ImportPasswordBytes(bytes, path, session, target, prompt, SealedPasswordPrompt{}, cipher,
                               confirmLarge);
}

ImportReport ImportPasswordFile(const std::string& path, FileSession& session, TreeNode* target,
                                const PasswordPrompt& prompt,
                                const SealedPasswordPrompt& sealedPrompt, const FieldCipher& cipher,
                                const LargeImportCheck& confirmLarge) {
    const FileContents bytes = ReadFileContents(path);
    return ImportPasswordBytes(bytes.view(), path, session, target, prompt, sealedPrompt, cipher,
                               confirmLarge);
}

ImportReport ImportPasswordFile(const std::string& path, FileSession& session, TreeNode* target,
                                const PasswordPrompt& prompt, const FieldCipher& cipher,
                                const LargeImportCheck& confirmLarge) {
    return ImportPasswordFile(path, session, target, prompt, SealedPasswordPrompt{}, cipher,
                              confirmLarge);
}

ImportReport ImportDelimitedText(std::string_view text, FileSession& session, TreeNode* target,
                                 std::string_view separator, const CodePage& codePage,
                                 UnmappableLines unmappable, const LargeImportCheck& confirmLarge) {
    ImportReport report;
    // Text that is valid UTF-8 is this platform's own text and is converted into the file's code
    // page; anything else is taken to be in the code page already.
    const bool utf8 = CodePage::IsValidUtf8(text);
    if (utf8 && text.starts_with(kUtf8ByteOrderMark))
        text.remove_prefix(kUtf8ByteOrderMark.size());

    if (confirmLarge) {
        std::size_t count = 0;
        ForEachLine(text, [&](std::size_t, std::string_view) { ++count; });
        if (count > kLargeImportThreshold && !confirmLarge(count)) {
            report.largeImportDeclined = true;
            return report;
        }
    }

    RecordTree incoming;
    std::string converted;
    ForEachLine(text, [&](std::size_t lineNumber, std::string_view line) {
        // A password file ends each text at a NUL: the rest of the field would be lost at the
        // next save, so the line is treated as one the file cannot store.
        if (line.find('\0') != std::string_view::npos) {
            report.skippedLines.push_back(
                {lineNumber, "it holds a NUL byte, which a Quillock file cannot store"});
            return;
        }
        if (utf8) {
            auto bytes = codePage.FromUtf8(line);
            if (!bytes) {
                report.skippedLines.push_back(
                    {lineNumber, "it holds characters that the file's code page (" +
                                     codePage.name() + ") cannot store"});
                return;
            }
            WipeString(converted);
            converted = std::move(*bytes);
            WipeString(*bytes);
            line = converted;
        }
        incoming.Insert(nullptr, TVI_LAST, SplitLine(line, separator));
    });
    WipeString(converted);
    if (unmappable == UnmappableLines::ImportNothing && !report.skippedLines.empty())
        return report;
    report.itemsAdded = incoming.Count();
    session.Apply(Edit::Import(target, incoming).Named("Import"));
    return report;
}

ImportReport ImportDelimitedFile(const std::string& path, FileSession& session, TreeNode* target,
                                 std::string_view separator, const CodePage& codePage,
                                 UnmappableLines unmappable, const LargeImportCheck& confirmLarge) {
    const FileContents text = ReadFileContents(path);
    return ImportDelimitedText(text.view(), session, target, separator, codePage, unmappable,
                               confirmLarge);
}

}  // namespace quillock
