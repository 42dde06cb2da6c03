// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AutoSave.h"

#include <QApplication>

#include <exception>

#include "dialogs/Prompts.h"
#include "document/AppSettings.h"
#include "document/PasswordDocument.h"

namespace quillock {

AutoSave::AutoSave(Context context) : m_c(std::move(context)) {
    // The timer is single-shot and every edit restarts it, so a burst of edits makes one save.
    // Edits at 0, 100 and 300 ms lead to a save at 700 ms.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoSave::SaveIfDue);
    connect(&m_c.document, &PasswordDocument::edited, this, &AutoSave::Schedule);
    // A save by hand or another file: whatever was told is past.
    connect(&m_c.document, &PasswordDocument::saved, this, [this] { m_reported = false; });
    connect(&m_c.document, &PasswordDocument::opened, this, [this] { m_reported = false; });
}

bool AutoSave::Enabled() const {
    // If no settings function was given, or it returns null, saving after every change is off.
    AppSettings* settings = m_c.settings ? m_c.settings() : nullptr;
    return settings != nullptr && settings->GetAutoSave();
}

void AutoSave::Schedule() {
    if (Enabled())
        m_timer.start();
}

void AutoSave::SaveIfDue() {
    PasswordDocument& doc = m_c.document;
    // There is no save without an open file that has a path and unsaved changes.
    if (!Enabled() || !doc.IsOpen() ||
        !doc.HasPath() || !doc.IsModified())
        return;
    // Never under the user's hands: an open editor still holds its value, a dialog may be
    // about to change the file. Try again a little later.
    if ((m_c.editing && m_c.editing()) || QApplication::activeModalWidget() != nullptr) {
        // Restarting the timer tries again kDelayMs later, and keeps doing so for as long as the
        // editor or dialog stays open.
        m_timer.start();
        return;
    }
    if (doc.IsReadOnly()) {
        Report(QStringLiteral("The file \"%1\" was opened read-only, so your changes are not "
                              "saved automatically. Use Save As to keep them.")
                   .arg(doc.Path()));
        return;
    }
    if (doc.ChangedOnDisk()) {
        Report(QStringLiteral("The file \"%1\" was changed by another program, so your changes "
                              "were not saved automatically. Use Save to choose which to keep.")
                   .arg(doc.Path()));
        return;
    }
    try {
        doc.Save();
        // A successful save clears the reported mark, so the next failure is told again.
        m_reported = false;
    } catch (const std::exception& error) {
        Report(QStringLiteral("The file \"%1\" could not be saved automatically: %2\n\nYour "
                              "changes are still open and the file stays marked as changed.")
                   .arg(doc.Path(), QString::fromLocal8Bit(error.what())));
    }
}

void AutoSave::Report(const QString& message) {
    // Only the first problem since the last successful save, manual save or newly opened file is
    // shown; later ones are dropped silently.
    if (m_reported)
        return;
    m_reported = true;
    m_c.prompts.Stop(m_c.parent, message);
}

}  // namespace quillock
