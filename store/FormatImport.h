// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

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

}  // namespace quillock
