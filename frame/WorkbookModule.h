#pragma once

#include <QString>

#include <memory>
#include <string>

namespace quillock {

class Workbook;

// The workbook writer, loaded from its module the first time the user exports and kept loaded
// until the program ends. Start-up never touches it.
class WorkbookModule {
  public:
    struct Destroy {
        void (*destroy)(Workbook*) = nullptr;
        void operator()(Workbook* workbook) const {
            if (workbook != nullptr)
                destroy(workbook);
        }
    };
    using WorkbookPtr = std::unique_ptr<Workbook, Destroy>;

    // A workbook that writes an .xlsx file at `path` (in the file system's encoding), or null
    // with `error` saying why when the module is missing, from another build, or out of memory.
    static WorkbookPtr Create(const std::string& path, QString& error);

    // The module's full path: in the build tree for a program run from there, else in the
    // folder the package installs it to.
    static QString Path();
};

}  // namespace quillock
