// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/WorkbookModule.h"

#include "document/AppPaths.h"

namespace quillock {

WorkbookModule::WorkbookModule(const QString& modulePath) : m_library(modulePath) {}

// A function-local static, built on the first call and kept until the program ends; the path is
// the module directory joined to the fixed module name.
WorkbookModule& WorkbookModule::Installed() {
    static WorkbookModule module(ModuleDirectory() + u'/' + QLatin1StringView(kWorkbookModuleName));
    return module;
}

// Only the first call tries to load; later calls repeat the stored error and result without
// retrying. The interface number is checked before the two functions are resolved, so a module
// from another build is refused. Success needs both functions.
bool WorkbookModule::Load(QString& error) {
    if (!m_tried) {
        m_tried = true;
        if (!m_library.load()) {
            m_loadError = m_library.errorString();
        } else if (auto* interface = reinterpret_cast<QuillockWorkbookInterfaceFn*>(
                       m_library.resolve(QUILLOCK_WORKBOOK_INTERFACE_SYMBOL));
                   interface == nullptr || interface() != kWorkbookModuleInterface) {
            m_loadError = QStringLiteral("%1 belongs to another version of Quillock.")
                              .arg(m_library.fileName());
        } else {
            m_create = reinterpret_cast<QuillockCreateWorkbookFn*>(
                m_library.resolve(QUILLOCK_CREATE_WORKBOOK_SYMBOL));
            m_destroy = reinterpret_cast<QuillockDestroyWorkbookFn*>(
                m_library.resolve(QUILLOCK_DESTROY_WORKBOOK_SYMBOL));
            if (m_create == nullptr || m_destroy == nullptr)
                m_loadError = m_library.errorString();
        }
    }
    error = m_loadError;
    return m_create != nullptr && m_destroy != nullptr;
}

// On a load failure this returns null with Load's error. When creation returns null, the pointer
// still carries m_destroy, whose deleter skips null.
WorkbookModule::WorkbookPtr WorkbookModule::Create(const std::string& path, QString& error) {
    if (!Load(error))
        return WorkbookPtr(nullptr, Destroy{});
    Workbook* workbook = m_create(path.c_str());
    if (workbook == nullptr)
        error = QStringLiteral("Out of memory.");
    return WorkbookPtr(workbook, Destroy{m_destroy});
}

}  // namespace quillock
