// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/PasswordFile.h"
#include "store/FileSession.h"
#include "store/RecordTree.h"

namespace quillock {

// An import of more records than this asks first (see LargeImportCheck).
inline constexpr std::size_t kLargeImportThreshold = 10000;

// Asked before an import adds more than kLargeImportThreshold records, with how many it would add,
// and before anything is added; returns false to import nothing. The window asks the user; the
// companion wants its --yes. An empty check lets every import through.
using LargeImportCheck = std::function<bool(std::size_t count)>;

// What an import did.
struct ImportReport {
    struct SkippedLine {
        std::size_t line;  // 1-based line number in the source
        std::string reason;
    };
    bool cancelled = false;            // the password prompt was declined; nothing was imported
    bool largeImportDeclined = false;  // the LargeImportCheck said no; nothing was imported
    std::size_t itemsAdded = 0;        // records added below the target, at any depth
    std::vector<SkippedLine> skippedLines;
    std::size_t misplacedRecords = 0;  // see ReadResult::misplacedRecords
    // Records that would have been nested deeper than kMaxTreeDepth levels in the open tree,
    // put directly below the target instead; see ReadResult::tooDeepRecords.
    std::size_t tooDeepRecords = 0;
    // The id of the format read (see FormatTable); empty for the calls that take no format.
    std::string format;
    // Records of another manager's export that were not imported, each with its path of titles
    // and why (a character the file's code page cannot hold, a NUL byte).
    std::vector<std::string> skippedRecords;
    // What the source held that has no place here (history, attachments, the recycle bin).
    std::vector<std::string> notImported;

    // Whether anything of the source was skipped, changed or left out.
    bool Incomplete() const noexcept {
        return !skippedLines.empty() || misplacedRecords > 0 || tooDeepRecords > 0 ||
               !skippedRecords.empty() || !notImported.empty();
    }
};

// What to do with a text line holding a character the file's code page cannot hold.
enum class UnmappableLines {
    Skip,          // import the other lines and list the skipped ones in the report
    ImportNothing  // import no line at all, and list the offending ones in the report
};

// Reads another password file and puts its records below `target`: its top-level records (its
// root) become categories, in file order, with the rest of its tree below them. The imported
// file's settings are read only to ask for its master password through `prompt`, then dropped.
// `confirmLarge` is asked, for a file of many records, before the password. A file that cannot
// be read throws StoreError (see ReadPasswordFile) and leaves the tree as it was.
ImportReport ImportPasswordFile(const std::string& path, FileSession& session, TreeNode* target,
                                const PasswordPrompt& prompt,
                                const FieldCipher& cipher = FieldCipher::Default(),
                                const LargeImportCheck& confirmLarge = {});
// The same over a file's bytes in memory; `path` only names the source in errors.
ImportReport ImportPasswordBytes(std::string_view bytes, const std::string& path, FileSession& session,
                                 TreeNode* target, const PasswordPrompt& prompt,
                                 const FieldCipher& cipher = FieldCipher::Default(),
                                 const LargeImportCheck& confirmLarge = {});
// The same for either kind of file: a sealed one is unlocked through `sealedPrompt` as
// ReadPasswordFile does (a prompt that gives up cancels the import), and `prompt` is not asked
// for it.
ImportReport ImportPasswordFile(const std::string& path, FileSession& session, TreeNode* target,
                                const PasswordPrompt& prompt,
                                const SealedPasswordPrompt& sealedPrompt,
                                const FieldCipher& cipher = FieldCipher::Default(),
                                const LargeImportCheck& confirmLarge = {});
ImportReport ImportPasswordBytes(std::string_view bytes, const std::string& path, FileSession& session,
                                 TreeNode* target, const PasswordPrompt& prompt,
                                 const SealedPasswordPrompt& sealedPrompt,
                                 const FieldCipher& cipher = FieldCipher::Default(),
                                 const LargeImportCheck& confirmLarge = {});

// Reads comma- or tab-separated text (columns: title, user name, password, hint question, hint
// answer, notes; the notes take the rest of the line) and adds one item per non-blank line below
// `target`, in file order. A line holding a NUL byte, which a password file cannot store, is
// skipped and listed like a line the code page cannot hold. Lines end at CR LF or LF. Text that is valid UTF-8 is taken as UTF-8,
// anything else as `codePage`; either way it is stored in `codePage`. `confirmLarge` is asked
// with the number of non-blank lines when they are many. A source that cannot be opened throws
// StoreError, as does one that is not a regular file or is larger than kMaxInputFileSize.
ImportReport ImportDelimitedFile(const std::string& path, FileSession& session, TreeNode* target,
                                 std::string_view separator,
                                 const CodePage& codePage = CodePage::Default(),
                                 UnmappableLines unmappable = UnmappableLines::Skip,
                                 const LargeImportCheck& confirmLarge = {});
// The same over text in memory.
ImportReport ImportDelimitedText(std::string_view text, FileSession& session, TreeNode* target,
                                 std::string_view separator,
                                 const CodePage& codePage = CodePage::Default(),
                                 UnmappableLines unmappable = UnmappableLines::Skip,
                                 const LargeImportCheck& confirmLarge = {});

}  // namespace quillock
