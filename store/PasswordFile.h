#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "store/FieldCipher.h"
#include "store/FileIdentity.h"
#include "store/FileSettings.h"
#include "store/PasswordFileReader.h"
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
    // Records nested deeper than kMaxTreeDepth levels, put at the top level with their own
    // records below them. A program tells the user about these as about misplaced ones.
    std::size_t tooDeepRecords = 0;
    // The file as it was when it was read (ReadPasswordFile only): compared with
    // ReadFileIdentity later, it tells whether someone else changed the file meanwhile.
    FileIdentity identity;
};

// Writes a new file that holds only the header: record count 0 and the new-file settings with
// the given password and hint. `settings` takes those values once the file is written.
void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer,
                        const FieldCipher& cipher = FieldCipher::Default());

// Writes the whole tree with the given settings, atomically (see WriteFileAtomically). Returns
// the identity of the file written. The caller holds the file's FileLock.
FileIdentity WritePasswordFile(const std::string& path, const RecordTree& tree,
                               const FileSettings& settings,
                               const FieldCipher& cipher = FieldCipher::Default());
// The same for a file that must not exist yet: an existing file, or one that appears while this
// one is written, is left alone and the call throws StoreError(AlreadyExists).
FileIdentity WriteNewPasswordFile(const std::string& path, const RecordTree& tree,
                                  const FileSettings& settings,
                                  const FieldCipher& cipher = FieldCipher::Default());

// Reads a file into `tree`, replacing what it held. The header goes into `settings` before
// `prompt` is asked (an empty prompt means: do not ask). When the prompt declines, the result is
// Cancelled with the tree empty. A failed read throws StoreError and leaves the tree empty and
// `settings` as they were before the call: StoreError(NotAFile) or (TooLarge) for a path that is
// not a regular file or exceeds kMaxInputFileSize, StoreError(NotPasswordFile) for bytes that
// do not hold a header, StoreError(EndOfFile) for a file cut short in its records.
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
