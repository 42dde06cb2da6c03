// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/CodePage.h"
#include "store/FieldCipher.h"
#include "store/FileIdentity.h"
#include "store/FileSettings.h"
#include "store/PasswordFileReader.h"
#include "store/RecordTree.h"
#include "store/SealKeyCache.h"
#include "store/SealedFile.h"
#include "store/SecretString.h"

namespace quillock {

// Asked for the master password once a file's header is read. It receives the file's settings
// (its master password, hint question and answer) and returns true when the user got in (OK),
// false when the user gave up (Cancel or too many attempts).
using PasswordPrompt = std::function<bool(const FileSettings& file)>;

// How a file is written: in the legacy format, or sealed (see SealedFile) with the given key
// derivation parameters.
struct WriteOptions {
    bool sealed = false;
    SealParams params = SealParams::Standard();
    // The open file's kept keys (see SealKeyCache), for a seal that reuses the key of an
    // unchanged secret and keeps the keys it derives; none to derive every key afresh.
    SealKeyCache* keys = nullptr;
};

// What the user typed for a sealed file: the master password, or the hint answer.
struct SealedEntry {
    SecretString secret;
    bool hintAnswer = false;
};

// What a SealedPasswordPrompt is told before each attempt.
struct SealedPromptState {
    // The hint question; the master password and the hint answer are not known yet and empty.
    FileSettings file;
    // Whether the file can be opened with a hint answer (it was sealed with one).
    bool hintRecoveryOffered = false;
    // Attempts that failed so far, and whether the last one was a hint answer.
    int failedAttempts = 0;
    bool lastWasHintAnswer = false;
};

// Asked for a sealed file's secret, again after each wrong one, until it returns nothing (the
// user gave up, or the caller's limit of attempts is reached): the store cannot check a secret
// before the file is unlocked, so it asks for the secret instead of a yes or no.
using SealedPasswordPrompt = std::function<std::optional<SealedEntry>(const SealedPromptState&)>;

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
    // How the file was stored: saving with these options keeps it so.
    WriteOptions format;
    // A sealed file opened with its hint answer: the master password is in the settings now,
    // for the program to show.
    bool openedWithHintAnswer = false;
    // What the reader found damaged and what it kept of it, one sentence each ("3 records
    // followed the 2 the header counts; they were kept"). A file read with damage must not be
    // saved over without the user's say: the save would write only what was kept.
    std::vector<std::string> damage;
};

// Writes a new file that holds only the header: record count 0 and the new-file settings with
// the given password and hint. `settings` takes those values once the file is written.
void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer,
                        const FieldCipher& cipher = FieldCipher::Default());

// The same, sealed when `options` say so.
void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer, const WriteOptions& options,
                        const FieldCipher& cipher = FieldCipher::Default());

// Writes the whole tree with the given settings, atomically (see WriteFileAtomically). Returns
// the identity of the file written. The caller holds the file's FileLock.
FileIdentity WritePasswordFile(const std::string& path, const RecordTree& tree,
                               const FileSettings& settings,
                               const FieldCipher& cipher = FieldCipher::Default());
// The same, sealed when `options` say so: the legacy bytes of SerializePasswordFile, sealed with
// the settings' master password, hint question and hint answer.
FileIdentity WritePasswordFile(const std::string& path, const RecordTree& tree,
                               const FileSettings& settings, const WriteOptions& options,
                               const FieldCipher& cipher = FieldCipher::Default());
// The same for a file that must not exist yet: an existing file, or one that appears while this
// one is written, is left alone and the call throws StoreError(AlreadyExists).
FileIdentity WriteNewPasswordFile(const std::string& path, const RecordTree& tree,
                                  const FileSettings& settings,
                                  const FieldCipher& cipher = FieldCipher::Default());
FileIdentity WriteNewPasswordFile(const std::string& path, const RecordTree& tree,
                                  const FileSettings& settings, const WriteOptions& options,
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
// The same for either kind of file. A legacy file goes to `prompt` as above. A sealed file is
// told apart by its magic: `sealedPrompt` is given its hint question and asked for the secret
// until the file opens or the prompt gives up (Cancelled); `prompt` is not asked then, as the
// secret has been checked already. Beyond the failures above it throws StoreError(Damaged) for a
// sealed file cut short or changed, StoreError(NewerVersion) for one of a newer version, and
// StoreError(Sealed) for a sealed file when `sealedPrompt` is empty. Nothing stays open after a
// failure. With `keys`, the sealed file is unlocked through them and the key of the secret that
// opened it is kept there (see SealedFile::Open), for the saves of the file to reuse.
//
// A sealed file's texts are read as UTF-8, and its records get the stamps it stores (a stamp
// table that does not fit the records is StoreError(Damaged)). A file sealed by an older
// version keeps its texts in `codePage`: they are converted, and its records have no stamps.
// The sealed prompt is given the hint question in UTF-8 and answers in UTF-8.
ReadResult ReadPasswordFile(const std::string& path, RecordTree& tree, FileSettings& settings,
                            const PasswordPrompt& prompt, const SealedPasswordPrompt& sealedPrompt,
                            const FieldCipher& cipher = FieldCipher::Default(),
                            SealKeyCache* keys = nullptr,
                            const CodePage& codePage = CodePage::Default());

// The bytes of a file holding `tree` with `settings`.
std::string SerializePasswordFile(const RecordTree& tree, const FileSettings& settings,
                                  const FieldCipher& cipher = FieldCipher::Default());
// ReadPasswordFile over bytes in memory; `path` only names the source in errors.
ReadResult ParsePasswordFile(std::string_view bytes, const std::string& path, RecordTree& tree,
                             FileSettings& settings, const PasswordPrompt& prompt,
                             const FieldCipher& cipher = FieldCipher::Default());
ReadResult ParsePasswordFile(std::string_view bytes, const std::string& path, RecordTree& tree,
                             FileSettings& settings, const PasswordPrompt& prompt,
                             const SealedPasswordPrompt& sealedPrompt,
                             const FieldCipher& cipher = FieldCipher::Default(),
                             SealKeyCache* keys = nullptr,
                             const CodePage& codePage = CodePage::Default());

// Unlocks a sealed file's bytes through `sealedPrompt` (as ReadPasswordFile does) and returns
// its legacy bytes, or nothing when the prompt gave up. `byHintAnswer` tells whether the hint
// answer opened it; `keys` are used and filled as by ReadPasswordFile; `details` get the
// version, the text encoding and the stamps (not the legacy bytes); `codePage` is that of an
// older file's texts. Throws StoreError(Damaged), (NewerVersion) or (Sealed) as above.
std::optional<SecretString> UnlockSealedBytes(
    std::string_view bytes, const std::string& path, const SealedPasswordPrompt& sealedPrompt,
    bool* byHintAnswer = nullptr, SealParams* params = nullptr, SealKeyCache* keys = nullptr,
    SealedFile::Opened* details = nullptr, const CodePage& codePage = CodePage::Default());

}  // namespace quillock
