// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook writer as a module the window loads when it exports (see
// store/WorkbookModuleApi.h). Only these three functions are visible outside it.
#include <new>

#include "export/XlsxWorkbook.h"
#include "store/WorkbookModuleApi.h"

#define QUILLOCK_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

QUILLOCK_MODULE_EXPORT int quillock_workbook_interface() {
    return quillock::kWorkbookModuleInterface;
}

QUILLOCK_MODULE_EXPORT quillock::Workbook* quillock_create_workbook(const char* path) {
    if (path == nullptr)
        return nullptr;
    try {
        return new quillock::XlsxWorkbook(path);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QUILLOCK_MODULE_EXPORT void quillock_destroy_workbook(quillock::Workbook* workbook) {
    delete workbook;
}
