// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/FileSession.h"
#include "store/Import.h"
#include "store/InterchangeFormat.h"
#include "store/RecordTree.h"

namespace quillock {

// Where an import reads from and how it asks what it needs.
struct FormatImportSource {
    std::string path;
    // The format to read the file as; nullptr to tell it by its content (FormatTable::Detect).
    const InterchangeFormat* format = nullptr;
    PasswordPrompt prompt;              // a legacy password file's master password
    SealedPasswordPrompt sealedPrompt;  // a sealed file's
    const FieldCipher* cipher = &FieldCipher::Default();
    const CodePage* codePage = &CodePage::Default();  // the open file's
    LargeImportCheck confirmLarge;
};

// Imports a file of any format the table reads below `target`, as one edit. Another manager's
// records arrive in UTF-8 and are stored in the open file's code page: a record holding a
// character the code page cannot hold is not imported and is listed in the report, with what the
// format held that has no place here. The file is bounded as every input is (a regular file,
// kMaxInputFileSize); a file that cannot be read throws StoreError and changes nothing.
ImportReport ImportFormatFile(const FormatImportSource& source, FileSession& session,
                              TreeNode* target);
// The same over bytes in memory (`source.path` names them in messages).
ImportReport ImportFormatBytes(std::string_view bytes, const FormatImportSource& source,
                               FileSession& session, TreeNode* target);

// Another manager's export read into records of their own, not yet part of the open file: what
// an import would bring, to be looked at before ApplyForeignImport puts it below a target.
struct ForeignImport {
    const InterchangeFormat* format = nullptr;
    std::unique_ptr<RecordTree> records = std::make_unique<RecordTree>();
    std::size_t entryCount = 0;               // the source's entries, before any was left out
    std::vector<std::string> skippedRecords;  // as ImportReport::skippedRecords
    std::vector<std::string> notImported;     // as ImportReport::notImported
};

// The first half of ImportFormatBytes for another manager's export (a Foreign format, given in
// `source.format` or told by the content): reads and lays out the records in the open file's
// code page without touching the open file. Throws StoreError for a source it cannot read and
// for a format that is not read so (a password file, this program's own lines).
ForeignImport ReadForeignImport(std::string_view bytes, const FormatImportSource& source);
// The second half: the records of `read` go below `target` as one edit named "Import" (they
// leave `read`). The report names what was skipped or not imported.
ImportReport ApplyForeignImport(ForeignImport& read, FileSession& session, TreeNode* target);

}  // namespace quillock
