#pragma once

#include <QString>

namespace quillock {

// Password files (*.qlk) and template files (*.qlt) are one document type, opened by this
// program. The desktop knows it through a shared-mime-info package and a desktop entry in the
// user's data directory ($XDG_DATA_HOME, normally ~/.local/share).
inline constexpr const char* kDocumentMimeType = "application/x-quillock";
inline constexpr const char* kDocumentTypeId = "Quillock.Document";
inline constexpr const char* kDocumentTypeName = "Quillock Document";

// The shared-mime-info package that maps both extensions to kDocumentMimeType.
QString MimeInfoXml();
// The desktop entry of the program at `exec` (an absolute path), opening kDocumentMimeType.
QString DesktopEntry(const QString& exec);

// Writes mime/packages/quillock.xml and applications/quillock.desktop under `dataHome` for the
// program at `exec`, each only when it is missing or differs. Returns true when one was written.
bool InstallFileAssociationFiles(const QString& dataHome, const QString& exec);

// Makes sure that both extensions open in the running program, run at every start: installs the
// two files for the user and, when they changed or the desktop's caches are older, starts
// update-mime-database and update-desktop-database (when installed) without waiting for them.
// Any failure is ignored; the program works without the association.
void RegisterFileAssociations();

}  // namespace quillock
