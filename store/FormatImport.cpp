// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FormatImport.h"

#include "store/AtomicFile.h"
#include "store/FormatTable.h"
#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {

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
            RecordTree incoming;
            foreign.Build(incoming, *source.codePage, report.skippedRecords);
            report.itemsAdded = incoming.Count();
            if (!incoming.Empty())
                session.Apply(Edit::Import(target, incoming).Named("Import"));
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
