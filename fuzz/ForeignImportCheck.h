// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every fuzz target of another manager's format checks: the bytes are imported as the
// format (a refusal is a StoreError that changes nothing), the report agrees with the tree, and
// what the import made is written as KeePass 2 XML and read back to the same number of records.

#include <cstddef>
#include <string_view>

#include "store/FileSession.h"
#include "store/FormatImport.h"
#include "store/FormatTable.h"
#include "store/KeePassXml.h"
#include "store/StoreError.h"

namespace quillock::fuzzing {

inline void CheckForeignImport(std::string_view bytes, const InterchangeFormat& format) {
    FileSession session;
    PasswordNode root;
    root.kind = NodeKind::Root;
    TreeNode* target = session.Apply(Edit::Insert(nullptr, TVI_LAST, root)).node;
    FormatImportSource source;
    source.path = "fuzz";
    source.format = &format;
    ImportReport report;
    try {
        report = ImportFormatBytes(bytes, source, session, target);
    } catch (const StoreError&) {
        if (session.Tree().Count() != 1)
            __builtin_trap();
        return;
    }
    if (report.itemsAdded != session.Tree().Count() - 1)
        __builtin_trap();

    const ExportOutput written = KeePassXml::Write(session.Tree(), CodePage::Default());
    FileSession again;
    TreeNode* top = again.Apply(Edit::Insert(nullptr, TVI_LAST, root)).node;
    source.format = FormatTable::Find("keepass-xml");
    const ImportReport back = ImportFormatBytes(written.bytes.view(), source, again, top);
    // The open file's root comes back as one more category.
    if (written.changed.empty() && back.itemsAdded != report.itemsAdded + 1)
        __builtin_trap();
}

}  // namespace quillock::fuzzing
