// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/MergeSource.h"

#include "store/AtomicFile.h"
#include "store/FormatTable.h"
#include "store/PasswordFile.h"
#include "store/Secrets.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"

namespace quillock {

// Reads a file as the other side of a merge and leaves its texts in the open file's encoding. The
// format is the caller's choice or is detected from the bytes and path, and its kind picks the
// path. A Quillock password file is parsed behind its prompts and then recoded. Header-less lines
// are refused. A foreign export or workbook is read into a ForeignTree, built into records and
// placed below a copy of the open file's root. A cancelled prompt yields a result whose tree is
// null but whose format id is set.
MergeSource MergeSource::Read(const FormatImportSource& source, const FileSession& session) {
    const FileContents bytes = ReadFileContents(source.path);
    const InterchangeFormat& format =
        source.format != nullptr ? *source.format : FormatTable::Detect(bytes.view(), source.path);
    MergeSource result;
    result.format = std::string(format.id);
    const CodePage& encoding = session.TextEncoding();
    switch (format.kind) {
        case InterchangeFormat::Kind::PasswordFile: {
            auto tree = std::make_unique<RecordTree>();
            FileSettings settings;
            // The parsed settings hold the master password; the guard wipes them on every way out,
            // the throw from recoding included.
            struct WipeOnExit {
                FileSettings& s;
                ~WipeOnExit() { WipeSecrets(s); }
            } wipe{settings};
            const ReadResult read =
                ParsePasswordFile(bytes.view(), source.path, *tree, settings, source.prompt,
                                  source.sealedPrompt, *source.cipher, nullptr,
                                  session.LegacyCodePage());
            if (read.status == ReadStatus::Cancelled)
                return result;
            // A sealed file is read as UTF-8, a legacy one keeps the code page of the settings.
            const CodePage& from =
                read.format.sealed ? CodePage::Utf8() : session.LegacyCodePage();
            try {
                RecodeDetachedTree(*tree, from, encoding);
            } catch (const StoreError& e) {
                // A recoding failure becomes InvalidEdit, so that a text the open file cannot hold
                // refuses the whole merge.
                throw StoreError(StoreError::Code::InvalidEdit, source.path, e.detail());
            }
            result.tree = std::move(tree);
            break;
        }
        case InterchangeFormat::Kind::OwnLines:
            throw StoreError(StoreError::Code::BadFormat, source.path,
                             "lines without a header hold no categories to merge by; import "
                             "them instead");
        case InterchangeFormat::Kind::Foreign:
        case InterchangeFormat::Kind::Workbook: {
            if (format.read == nullptr)
                throw StoreError(StoreError::Code::BadFormat, source.path,
                                 std::string(format.name) + " is written, not read");
            ForeignTree foreign;
            format.read(bytes.view(), source.path, foreign);
            RecordTree incoming;
            std::vector<std::string> unfit;
            foreign.Build(incoming, encoding, unfit);
            if (!unfit.empty()) {
                // Only the first unfit record is named: with three, the detail reads "<first> (and
                // 2 more)".
                std::string detail = unfit.front();
                if (unfit.size() > 1)
                    detail += " (and " + std::to_string(unfit.size() - 1) + " more)";
                throw StoreError(StoreError::Code::InvalidEdit, source.path, detail);
            }
            result.notMerged = foreign.losses();
            // An export's groups stand for what lies below the open file's root: they go below
            // a copy of it, which the merge then takes for the root itself.
            auto tree = std::make_unique<RecordTree>();
            TreeNode* parent = tree->Top();
            // With no root in the open file, the export's groups stand directly at the top.
            if (const TreeNode* root = session.Tree().FirstRoot())
                parent = tree->Insert(parent, TVI_LAST, root->record());
            tree->AdoptChildren(parent, incoming);
            result.tree = std::move(tree);
            break;
        }
    }
    return result;
}

}  // namespace quillock
