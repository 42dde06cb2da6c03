// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/ExportOutput.h"
#include "store/FileSettings.h"
#include "store/ForeignTree.h"
#include "store/RecordTree.h"

namespace quillock {

// One format the program imports from or exports to: its id (the companion's --format value),
// its name (the window's menu text), its file extensions, and its reader and writer.
struct InterchangeFormat {
    enum class Kind {
        PasswordFile,  // this program's own file: read with its master password
        OwnLines,      // this program's header-less comma- or tab-separated lines
        Foreign,       // another manager's export, or this program's own CSV and JSON
        Workbook,      // the spreadsheet workbook, written outside the store
    };
    using Reader = void (*)(std::string_view bytes, const std::string& path, ForeignTree& tree);
    using Writer = ExportOutput (*)(const RecordTree& tree, const FileSettings& settings,
                                    const CodePage& codePage);

    std::string_view id;
    std::string_view name;
    std::vector<std::string_view> extensions;  // without the dot, the usual one first
    Kind kind;
    Reader read = nullptr;    // Foreign formats that can be imported
    Writer write = nullptr;   // Foreign formats that can be exported
    std::string_view separator;  // OwnLines: "," or a tab

    bool CanImport() const noexcept { return read != nullptr || kind == Kind::PasswordFile || kind == Kind::OwnLines; }
    bool CanExport() const noexcept { return write != nullptr || kind == Kind::Workbook; }
    // The file dialog's filter: "KeePass 2 XML (*.xml)".
    std::string FileFilter() const;
};

}  // namespace quillock
