#include "frame/WorkbookModule.h"

#include <QLibrary>

#include "document/AppPaths.h"
#include "store/WorkbookModuleApi.h"

namespace quillock {
namespace {

// The module's entry points once it loaded and answered with this build's interface number.
struct LoadedModule {
    QuillockCreateWorkbookFn* create = nullptr;
    QuillockDestroyWorkbookFn* destroy = nullptr;
    QString error;
};

LoadedModule Load() {
    LoadedModule loaded;
    // Never unloaded: the writer's library may keep state of its own to the end.
    QLibrary library(WorkbookModule::Path());
    if (!library.load()) {
        loaded.error = library.errorString();
        return loaded;
    }
    auto* interface = reinterpret_cast<QuillockWorkbookInterfaceFn*>(
        library.resolve(QUILLOCK_WORKBOOK_INTERFACE_SYMBOL));
    if (interface == nullptr || interface() != kWorkbookModuleInterface) {
        loaded.error =
            QStringLiteral("%1 belongs to another version of Quillock.").arg(library.fileName());
        return loaded;
    }
    loaded.create = reinterpret_cast<QuillockCreateWorkbookFn*>(
        library.resolve(QUILLOCK_CREATE_WORKBOOK_SYMBOL));
    loaded.destroy = reinterpret_cast<QuillockDestroyWorkbookFn*>(
        library.resolve(QUILLOCK_DESTROY_WORKBOOK_SYMBOL));
    if (loaded.create == nullptr || loaded.destroy == nullptr)
        loaded.error = library.errorString();
    return loaded;
}

}  // namespace

QString WorkbookModule::Path() {
    return ModuleDirectory() + u'/' + QLatin1StringView(kWorkbookModuleName);
}

WorkbookModule::WorkbookPtr WorkbookModule::Create(const std::string& path, QString& error) {
    static const LoadedModule module = Load();
    if (module.create == nullptr || module.destroy == nullptr) {
        error = module.error;
        return WorkbookPtr(nullptr, Destroy{});
    }
    Workbook* workbook = module.create(path.c_str());
    if (workbook == nullptr)
        error = QStringLiteral("Out of memory.");
    return WorkbookPtr(workbook, Destroy{module.destroy});
}

}  // namespace quillock
