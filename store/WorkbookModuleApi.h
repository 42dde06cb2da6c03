// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Workbook.h"

// The entry points of the workbook writer module (libquillock-workbook.so). The window loads it
// only when the user exports, so the writer and the libraries it needs (libxlsxwriter, zip and a
// crypto library) cost nothing at start-up. The module and the program come from one build; the
// interface number keeps a stale module from another build from being used.

namespace quillock {

// Raised whenever Workbook or the calls below change shape.
inline constexpr int kWorkbookModuleInterface = 1;

inline constexpr const char* kWorkbookModuleName = "libquillock-workbook.so";

}  // namespace quillock

extern "C" {
// kWorkbookModuleInterface as the module was built.
using QuillockWorkbookInterfaceFn = int();
// A workbook that writes an .xlsx file at the UTF-8 `path`, or null when it cannot be made.
using QuillockCreateWorkbookFn = quillock::Workbook*(const char* path);
// Frees a workbook made by the module, inside the module.
using QuillockDestroyWorkbookFn = void(quillock::Workbook* workbook);
}

#define QUILLOCK_WORKBOOK_INTERFACE_SYMBOL "quillock_workbook_interface"
#define QUILLOCK_CREATE_WORKBOOK_SYMBOL "quillock_create_workbook"
#define QUILLOCK_DESTROY_WORKBOOK_SYMBOL "quillock_destroy_workbook"
