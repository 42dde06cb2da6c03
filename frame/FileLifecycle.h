// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "store/FileIdentity.h"
#include "store/PasswordFile.h"
#include "store/SecretString.h"

namespace quillock {

class CommandRouter;
class Panes;
class PasswordDocument;
class Prompts;
class RecentFileMenu;
class StoreError;

// The life of the one open file: new, open behind the master password, save, save as, close,
// delete, recent files, templates, and changes of the password and the hint. The open file is
// written whole at fixed save points; a save that fails is reported and never taken for saved,
// and nothing the user typed is dropped without asking.
class FileLifecycle {
  public:
    struct Context {
        PasswordDocument& document;
        Prompts& prompts;
        Panes& panes;
        RecentFileMenu& recentFiles;
        std::function<bool()> sealNewFiles;    // whether new files are made sealed
        std::function<void()> noticeIfLegacy;  // after the user opened a file
    };

    explicit FileLifecycle(Context context) : m_c(std::move(context)) {}
    void Register(CommandRouter& router);

    // Writes the open file. Returns false, after telling the user, when it could not be written;
    // the file stays open with its edits.
    bool SaveOpenFile();
    // SaveOpenFile for a moment when nobody is there to answer (the idle close): nothing is
    // asked and no message waits; warnings are kept for ShowDeferredNotices, and a save that
    // would need an answer (an overwrite, a damaged file, a new link) is not made (false).
    bool SaveUnattended();
    // Shows what SaveUnattended kept back, once the user is there again.
    void ShowDeferredNotices();
    // Keeps a warning for the next ShowDeferredNotices.
    void DeferNotice(const QString& text) { m_deferred << text; }
    // Saves and closes the open file. Returns false when the save failed and the user chose to
    // keep the file open.
    bool CloseOpenFile();
    // Closes the open file without writing it: what was not saved is gone.
    void DiscardOpenFile();
    // Reads `path` into the document, behind the master password when `askPassword`. Returns
    // whether a file is open afterwards; a failure is reported and leaves no file open. Without
    // `askPassword` the file is one this window just wrote: a sealed one is unlocked with the
    // master password the document holds, and asked for only when that does not unlock it.
    bool LoadFile(const QString& path, bool askPassword);
    void ReopenFile(const QString& path);
    void DeleteOpenFile();
    // Opens the file named on the command line, behind the master password.
    void OpenFromCommandLine(const QString& path);
    // The save before the window goes away; false when the user chose to keep it open.
    bool SaveBeforeExit();
    // When the window comes to the front: offers to reload the open file if another program
    // changed it on disk and nothing here is unsaved.
    void OfferReloadIfChanged();

    // Whether the hint answer (file bytes) may guard a sealed file; tells the user when not.
    bool HintAnswerGuardsSealedFile(const std::string& answer);

    void OnNew(bool asTemplate);
    void OnOpen();
    // Returns whether the records were written under the name chosen.
    bool OnSaveAs();
    void OnDeleteFile();
    void OnClose();
    void OnRecentFile(int index);
    void OnLoadFromTemplate();
    void OnEditTemplate();
    void OnSaveAsTemplate();
    void OnRefresh();
    void OnChangePassword();
    void OnChangeHint();

  private:
    // Saves the open file before it is replaced; false when the save failed and the user chose
    // not to go on.
    bool SaveBeforeReplacing();
    // Moves the field list's and the notes' pending edits into their records.
    void CommitViews();
    // Puts `path` at the front of the recent-file list.
    void AddRecentFile(const QString& path);

    bool LoadFile(const QString& path, bool askPassword, SecretString knownPassword);
    bool LoadReadOnly(const QString& path, const PasswordPrompt& prompt,
                      const SealedPasswordPrompt& sealedPrompt);
    // Shows a freshly read file and what the reader had to mend in it.
    bool ShowLoaded(const ReadResult& result);
    // Tells once per file and run that a file others can read is about to be saved.
    void WarnIfReadableByOthers(const QString& path);
    // A warning now, or when the user is back if the save is unattended.
    void Notify(const QString& text);
    // Reads the file of `path` again after it was closed here. A file someone else changed
    // meanwhile (`changedOnDisk`) is read as an open reads it, behind its own password, and a
    // change of its format since (`wasSealed`) is told and, for a sealed file that turned legacy,
    // left to the user.
    void Reload(const QString& path, SecretString password, bool changedOnDisk, bool wasSealed);

    // Shows a failed read or write to the user: `what` and the store's reason.
    void ReportFailure(const QString& what, const std::exception& error);
    void ReportOpenFailure(const StoreError& error);

    Context m_c;
    QSet<QString> m_warnedReadable;
    // The state on disk the user chose not to reload; not asked about again.
    std::optional<FileIdentity> m_reloadDeclined;
    bool m_checkingDisk = false;
    bool m_unattended = false;
    // What an unattended save kept back: warnings, and failures that get the stop icon.
    QStringList m_deferred;
    QStringList m_deferredStops;
};

}  // namespace quillock
