#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "store/FieldCipher.h"
#include "store/FileSettings.h"
#include "store/RecordTree.h"

namespace quillock {

// Asked for the master password once a file's header is read. It receives the file's settings
// (its master password, hint question and answer) and returns true when the user got in (OK),
// false when the user gave up (Cancel or too many attempts).
using PasswordPrompt = std::function<bool(const FileSettings& file)>;

enum class ReadStatus { Loaded, Cancelled };

struct ReadResult {
    ReadStatus status = ReadStatus::Loaded;
    // Records whose parent could not be found in the file and were put at the top level.
    std::size_t misplacedRecords = 0;
};

// Writes a new file that holds only the header: record count 0 and the new-file settings with
// the given password and hint. `settings` takes those values once the file is written.
void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer,
                        const FieldCipher& cipher = FieldCipher::Default());

// Writes the whole tree with the given settings, atomically (see WriteFileAtomically).
void WritePasswordFile(const std::string& path, const RecordTree& tree,
                       const FileSettings& settings,
                       const FieldCipher& cipher = FieldCipher::Default());

// Reads a file into `tree`, replacing what it held. The header goes into `settings` before
// `prompt` is asked (an empty prompt means: do not ask). When the prompt declines, the result is
// Cancelled with the tree empty. A failed read throws StoreError and leaves the tree empty and
// `settings` as they were before the call.
ReadResult ReadPasswordFile(const std::string& path, RecordTree& tree, FileSettings& settings,
                            const PasswordPrompt& prompt,
                            const FieldCipher& cipher = FieldCipher::Default());

// The bytes of a file holding `tree` with `settings`.
std::string SerializePasswordFile(const RecordTree& tree, const FileSettings& settings,
                                  const FieldCipher& cipher = FieldCipher::Default());
// ReadPasswordFile over bytes in memory; `path` only names the source in errors.
ReadResult ParsePasswordFile(std::string_view bytes, const std::string& path, RecordTree& tree,
                             FileSettings& settings, const PasswordPrompt& prompt,
                             const FieldCipher& cipher = FieldCipher::Default());

}  // namespace quillock
