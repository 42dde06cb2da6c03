// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FormatImport.h"

#include "store/AtomicFile.h"
#include "store/FormatTable.h"
#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {

// Reads without touching any open file: the format is the one given or the one Detect tells, the
// format's reader fills a ForeignTree, and Build lays the records out into read.records in the
// open file's code page.
ForeignImport ReadForeignImport(std::string_view bytes, const FormatImportSource& source) {
    const InterchangeFormat& format =
        source.format != nullptr ? *source.format : FormatTable::Detect(bytes, source.path);
    // A format with no reader (a password file, this program's own lines or a write-only format)
    // cannot go this way.
    if (format.read == nullptr) {
        throw StoreError(StoreError::Code::BadFormat, source.path,
                         std::string(format.name) + " is not another manager's export");
    }
    ForeignImport read;
    read.format = &format;
    ForeignTree foreign;
    format.read(bytes, source.path, foreign);
    // Taken before Build, so entryCount counts every source entry, including those that Build then
    // leaves out.
    read.entryCount = foreign.entryCount();
    read.notImported = foreign.losses();
    foreign.Build(*read.records, *source.codePage, read.skippedRecords);
    return read;
}

ImportReport ApplyForeignImport(ForeignImport& read, FileSession& session, TreeNode* target) {
    ImportReport report;
    report.notImported = read.notImported;
    report.skippedRecords = read.skippedRecords;
    // Counted before the edit is applied.
    report.itemsAdded = read.records->Count();
    // With nothing left to add, no edit is applied to the session, yet the report still names what
    // was skipped or not imported.
    if (!read.records->Empty())
        session.Apply(Edit::Import(target, *read.records).Named("Import"));
    if (read.format != nullptr)
        report.format = read.format->id;
    return report;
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
            // The detected format is passed on, so ReadForeignImport does not detect it a second
            // time.
            FormatImportSource known = source;
            known.format = &format;
            ForeignImport read = ReadForeignImport(bytes, known);
            // Asked only above kLargeImportThreshold and only when a check is set; the count is
            // the source's, before any record was skipped. Declining leaves the session unchanged.
            if (read.entryCount > kLargeImportThreshold && source.confirmLarge &&
                !source.confirmLarge(read.entryCount)) {
                report.largeImportDeclined = true;
                break;
            }
            report = ApplyForeignImport(read, session, target);
            break;
        }
    }
    // Set on every path, a declined large import included.
    report.format = format.id;
    return report;
}

ImportReport ImportFormatFile(const FormatImportSource& source, FileSession& session,
                              TreeNode* target) {
    // The whole file is read first, so a read failure throws before anything is parsed or applied.
    const FileContents bytes = ReadFileContents(source.path);
    return ImportFormatBytes(bytes.view(), source, session, target);
}

}  // namespace quillock
