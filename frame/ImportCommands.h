// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "store/Import.h"

namespace quillock {

class CommandRouter;
struct ForeignImport;
struct InterchangeFormat;
class Panes;
class PasswordDocument;
class Prompts;

// The imports into the open file, below the selected root or category: from another password
// file, from comma- or tab-separated text, from another manager's export of each format the
// store reads, and from a file of any of these, told by its content. An export of another
// manager is shown in a preview first and comes in as one undoable step.
class ImportCommands {
  public:
    // Shows what an import would bring below the target (named by its title); true to go ahead.
    using PreviewCheck = std::function<bool(const ForeignImport& read, const QString& target)>;

    struct Context {
        PasswordDocument& document;
        Prompts& prompts;
        Panes& panes;
    };

    explicit ImportCommands(Context context);
    // The default preview holds `this`.
    ImportCommands(const ImportCommands&) = delete;
    ImportCommands& operator=(const ImportCommands&) = delete;
    void Register(CommandRouter& router);

    void ImportQuillockFile();
    void ImportSeparatedText(bool tabs);
    // The import of one format of the store's table; nullptr tells the format by the content.
    void ImportFormat(const InterchangeFormat* format);
    // CImportPreviewDlg by default; tests answer here.
    void SetPreview(PreviewCheck preview) { m_preview = std::move(preview); }

  private:
    // Opens the imported records below the target so the user sees what arrived.
    void ShowTarget();
    // Reads another password file, legacy or sealed, behind its password, below `target`.
    ImportReport ReadQuillockFile(const std::string& path, TreeNode* target);
    // The imports once the file is chosen; false when nothing came in.
    bool ImportQuillockPath(const QString& path, TreeNode* target);
    bool ImportSeparatedPath(const QString& path, bool tabs, TreeNode* target);
    bool ImportForeignBytes(std::string_view bytes, const std::string& path,
                            const InterchangeFormat& format, TreeNode* target);
    // Tells the user what did not come in as it was.
    void ShowReport(const ImportReport& report, const InterchangeFormat& format);

    Context m_c;
    PreviewCheck m_preview;
};

}  // namespace quillock
