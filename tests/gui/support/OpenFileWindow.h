#pragma once

#include <QTemporaryDir>

#include "DocumentTestSupport.h"
#include "document/PasswordDocument.h"
#include "frame/CMainFrame.h"
#include "store/TreeOperations.h"

namespace quillock::testing {

// The main window on an empty file opened in a folder of its own, holding only a root record
// titled "Root": where the tests that work on records through the window start. They derive
// from it to add their records.
struct OpenFileWindow {
    QTemporaryDir dir;
    PasswordDocument document;
    CMainFrame frame{document};
    TreeNode* root = nullptr;

    OpenFileWindow() {
        OpenEmptyFile(document, dir.filePath("open.qlk"));
        root = InsertNode(document.Session(), nullptr, Node("Root", NodeKind::Root));
    }
};

}  // namespace quillock::testing
