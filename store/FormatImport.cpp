#include "store/FormatImport.h"

#include "store/AtomicFile.h"
#include "store/FormatTable.h"
#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

// The path of titles of a record, for the report.
std::string PathOf(const TreeNode& node) {
    std::string path;
    for (const TreeNode* n = &node; n != nullptr && !n->isTop(); n = n->parent())
        path.insert(0, "/" + n->record().title);
    return path;
}

// Converts every text of a record from UTF-8; false when one cannot be stored.
bool Convert(const PasswordNode& from, PasswordNode& to, const CodePage& codePage,
             std::string& why) {
    std::string PasswordNode::*const texts[] = {
        &PasswordNode::title,      &PasswordNode::userName, &PasswordNode::password,
        &PasswordNode::hintQuestion, &PasswordNode::hintAnswer, &PasswordNode::type,
        &PasswordNode::notes};
    to.icon = from.icon;
    to.kind = from.kind;
    auto convert = [&](const std::string& text, std::string& out) {
        if (text.find('\0') != std::string::npos) {
            why = "it holds a NUL byte, which a Quillock file cannot store";
            return false;
        }
        std::optional<std::string> bytes = codePage.FromUtf8(text);
        if (!bytes) {
            why = "it holds characters that the file's code page (" + codePage.name() +
                  ") cannot store";
            return false;
        }
        out = std::move(*bytes);
        return true;
    };
    for (const auto member : texts)
        if (!convert(from.*member, to.*member))
            return false;
    for (std::size_t i = 0; i < from.customFields.size(); ++i)
        if (!convert(from.customFields[i], to.customFields[i]))
            return false;
    return true;
}

std::size_t CountBelow(const TreeNode& node) {
    std::size_t count = 0;
    std::vector<const TreeNode*> stack{&node};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        count += n->childCount();
        for (std::size_t i = 0; i < n->childCount(); ++i)
            stack.push_back(n->child(i));
    }
    return count;
}

}  // namespace

void ImportForeignTree(RecordTree& utf8, const CodePage& codePage, FileSession& session,
                       TreeNode* target, ImportReport& report) {
    RecordTree incoming;
    struct Frame {
        const TreeNode* from;
        TreeNode* to;
    };
    std::vector<Frame> stack{{utf8.Top(), incoming.Top()}};
    std::string why;
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        std::vector<Frame> children;
        for (std::size_t i = 0; i < frame.from->childCount(); ++i) {
            const TreeNode* child = frame.from->child(i);
            PasswordNode record;
            if (!Convert(child->record(), record, codePage, why)) {
                WipeRecord(record);
                std::string line = PathOf(*child) + ": " + why;
                if (child->hasChildren())
                    line += "; the " + std::to_string(CountBelow(*child)) +
                            " record(s) below it were not imported either";
                report.skippedRecords.push_back(std::move(line));
                continue;
            }
            children.push_back({child, incoming.Insert(frame.to, TVI_LAST, std::move(record))});
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    utf8.Clear();
    report.itemsAdded = incoming.Count();
    if (!incoming.Empty())
        session.Apply(Edit::Import(target, incoming).Named("Import"));
}

ImportReport ImportFormatBytes(std::string_view bytes, const FormatImportSource& source,
                               FileSession& session, TreeNode* target) {
    const InterchangeFormat& format =
        source.format != nullptr ? *source.format : FormatTable::Detect(bytes, source.path);
    ImportReport report;
    switch (format.kind) {
        case InterchangeFormat::Kind::PasswordFile:
            report = ImportPasswordBytes(bytes, source.path, session, target, source.prompt,
                                         source.sealedPrompt, *source.cipher, source.confirmLarge);
            break;
        case InterchangeFormat::Kind::OwnLines:
            report = ImportDelimitedText(bytes, session, target, format.separator, *source.codePage,
                                         UnmappableLines::Skip, source.confirmLarge);
            break;
        case InterchangeFormat::Kind::Foreign:
        case InterchangeFormat::Kind::Workbook: {
            if (format.read == nullptr)
                throw StoreError(StoreError::Code::BadFormat, source.path,
                                 std::string(format.name) + " is written, not read");
            ForeignTree foreign;
            format.read(bytes, source.path, foreign);
            if (foreign.entryCount() > kLargeImportThreshold && source.confirmLarge &&
                !source.confirmLarge(foreign.entryCount())) {
                report.largeImportDeclined = true;
                break;
            }
            report.notImported = foreign.losses();
            RecordTree utf8;
            foreign.Build(utf8);
            ImportForeignTree(utf8, *source.codePage, session, target, report);
            break;
        }
    }
    report.format = format.id;
    return report;
}

ImportReport ImportFormatFile(const FormatImportSource& source, FileSession& session,
                              TreeNode* target) {
    const FileContents bytes = ReadFileContents(source.path);
    return ImportFormatBytes(bytes.view(), source, session, target);
}

}  // namespace quillock
