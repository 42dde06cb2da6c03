#pragma once

#include <string>
#include <string_view>

namespace quillock {

// Whole-file reads and writes for the password store.
//
// ReadWholeFile throws StoreError(OpenFailed) when the file cannot be opened or read.
// WriteFileAtomically writes a temporary file beside the target, syncs it and renames it over
// the target, so the target holds either its old bytes or all of the new ones. A new file is
// readable by its owner only; an existing one keeps its permissions. A link is followed, so the
// file it points at is replaced, not the link. Throws StoreError(WriteFailed) on any failure, with
// the target untouched.
std::string ReadWholeFile(const std::string& path);
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quillock
