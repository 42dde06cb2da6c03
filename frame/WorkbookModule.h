// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>
#include <QString>

#include <memory>
#include <string>

#include "store/WorkbookModuleApi.h"

namespace quillock {

// The workbook writer in its module, loaded the first time a workbook is asked for and kept
// loaded until the program ends (the writer's library may keep state of its own). Start-up never
// touches it.
class WorkbookModule {
  public:
    struct Destroy {
        QuillockDestroyWorkbookFn* destroy = nullptr;
        void operator()(Workbook* workbook) const {
            if (workbook != nullptr)
                destroy(workbook);
        }
    };
    using WorkbookPtr = std::unique_ptr<Workbook, Destroy>;

    explicit WorkbookModule(const QString& modulePath);
    WorkbookModule(const WorkbookModule&) = delete;
    WorkbookModule& operator=(const WorkbookModule&) = delete;

    // The module of this program: in the build tree for a program run from there, else in the
    // folder the package installs it to.
    static WorkbookModule& Installed();

    // A workbook that writes an .xlsx file at `path` (in the file system's encoding), or null
    // with `error` saying why: the module is missing or damaged, comes from another build, or
    // memory ran out.
    WorkbookPtr Create(const std::string& path, QString& error);

  private:
    bool Load(QString& error);

    QLibrary m_library;
    bool m_tried = false;
    QString m_loadError;
    QuillockCreateWorkbookFn* m_create = nullptr;
    QuillockDestroyWorkbookFn* m_destroy = nullptr;
};

}  // namespace quillock
