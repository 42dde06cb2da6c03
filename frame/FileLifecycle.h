#pragma once

#include <QString>

#include <exception>

namespace quillock {

class CMainFrame;
class CommandRouter;
class PasswordDocument;

// The life of the one open file: new, open behind the master password, save, save as, close,
// delete, recent files, templates, and changes of the password and the hint. The open file is
// written whole at fixed save points; a save that fails is reported and never taken for saved,
// and nothing the user typed is dropped without asking.
class FileLifecycle {
  public:
    FileLifecycle(CMainFrame& frame, PasswordDocument& document)
        : m_frame(frame), m_doc(document) {}
    void Register(CommandRouter& router);

    // Writes the open file. Returns false, after telling the user, when it could not be written;
    // the file stays open with its edits.
    bool SaveOpenFile();
    // Saves and closes the open file. Returns false when the save failed and the user chose to
    // keep the file open.
    bool CloseOpenFile();
    // Closes the open file without writing it: what was not saved is gone.
    void DiscardOpenFile();
    // Reads `path` into the document, behind the master password when `askPassword`. Returns
    // whether a file is open afterwards; a failure is reported and leaves no file open.
    bool LoadFile(const QString& path, bool askPassword);
    void ReopenFile(const QString& path);
    void DeleteOpenFile();
    // Opens the file named on the command line, behind the master password.
    void OpenFromCommandLine(const QString& path);
    // The save before the window goes away; false when the user chose to keep it open.
    bool SaveBeforeExit();

    void OnNew(bool asTemplate);
    void OnOpen();
    void OnSaveAs();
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

    // Shows a failed read or write to the user: `what` and the store's reason.
    void ReportFailure(const QString& what, const std::exception& error);

    CMainFrame& m_frame;
    PasswordDocument& m_doc;
};

}  // namespace quillock
