#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/PasswordFile.h"
#include "store/RecordTree.h"

namespace quillock {

// What an import did.
struct ImportReport {
    struct SkippedLine {
        std::size_t line;  // 1-based line number in the source
        std::string reason;
    };
    bool cancelled = false;      // the password prompt was declined; nothing was imported
    std::size_t itemsAdded = 0;  // records added below the target, at any depth
    std::vector<SkippedLine> skippedLines;
    std::size_t misplacedRecords = 0;  // see ReadResult::misplacedRecords
};

// What to do with a text line holding a character the file's code page cannot hold.
enum class UnmappableLines {
    Skip,          // import the other lines and list the skipped ones in the report
    ImportNothing  // import no line at all, and list the offending ones in the report
};

// Reads another password file and puts its records below `target`: its top-level records (its
// root) become categories, in file order, with the rest of its tree below them. The imported
// file's settings are read only to ask for its master password through `prompt`, then dropped.
// A file that cannot be read throws StoreError and leaves the tree as it was.
ImportReport ImportPasswordFile(const std::string& path, RecordTree& tree, TreeNode* target,
                                const PasswordPrompt& prompt,
                                const FieldCipher& cipher = FieldCipher::Default());

// Reads comma- or tab-separated text (columns: title, user name, password, hint question, hint
// answer, notes; the notes take the rest of the line) and adds one item per non-blank line below
// `target`, in file order. Lines end at CR LF or LF. Text that is valid UTF-8 is taken as UTF-8,
// anything else as `codePage`; either way it is stored in `codePage`. A source that cannot be
// opened throws StoreError.
ImportReport ImportDelimitedFile(const std::string& path, RecordTree& tree, TreeNode* target,
                                 std::string_view separator,
                                 const CodePage& codePage = CodePage::Default(),
                                 UnmappableLines unmappable = UnmappableLines::Skip);
// The same over text in memory.
ImportReport ImportDelimitedText(std::string_view text, RecordTree& tree, TreeNode* target,
                                 std::string_view separator,
                                 const CodePage& codePage = CodePage::Default(),
                                 UnmappableLines unmappable = UnmappableLines::Skip);

}  // namespace quillock
