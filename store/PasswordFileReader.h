#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/ArchiveReader.h"
#include "store/FieldCipher.h"
#include "store/FileSettings.h"
#include "store/RecordTree.h"
#include "store/Secrets.h"

namespace quillock {

// The most levels of nesting a read puts into a tree; top-level records are the first level.
inline constexpr std::size_t kMaxTreeDepth = 1000;

// Reads the bytes of a password or template file in two steps, so the caller can ask for the
// master password between the header and the records. Throws StoreError(NotPasswordFile) when the
// bytes end before the header is complete (or cannot hold the records it counts), and
// StoreError(EndOfFile) when they end before a record is complete.
class PasswordFileReader {
  public:
    // Where ReadRecords put records other than where the file said.
    struct Placement {
        // Records whose parent group names no record read so far.
        std::size_t misplaced = 0;
        // Records that would have been nested deeper than the depth limit.
        std::size_t tooDeep = 0;
    };

    // The smallest record the format allows: group, parent group, eleven empty strings, icon and
    // kind. A record count that cannot fit in the bytes left is known to be damaged at once.
    static constexpr std::size_t kMinRecordSize = 4 + 4 + 11 * 1 + 4 + 4;

    PasswordFileReader(std::string_view bytes, std::string path, const FieldCipher& cipher)
        : m_archive(bytes, std::move(path)), m_cipher(cipher) {}
    PasswordFileReader(const PasswordFileReader&) = delete;
    PasswordFileReader& operator=(const PasswordFileReader&) = delete;
    ~PasswordFileReader() { WipeString(m_scratch); }

    // Reads the record count and the header, deciphering its texts.
    FileSettings ReadHeader();

    // Reads the records into `tree`, which should be empty: each goes below the most recent
    // record of its parent group, in file order. Records of the top-level group (parent group -1)
    // go to the top level with their kind, or with `topLevelKind` when one is given. A record
    // whose parent group names no record read so far (a damaged or foreign file) is placed at the
    // top level too, rather than lost, and so is a record that would lie `levels` or more levels
    // below the top level (a chain of a thousand categories is damage or an attack, and deep
    // trees strain every program that walks them); its own records follow it there. Returns how
    // many records were placed so, for each reason.
    Placement ReadRecords(RecordTree& tree, std::optional<NodeKind> topLevelKind = std::nullopt,
                          std::size_t levels = kMaxTreeDepth);

    // The record count as the header gives it; negative counts mean no records.
    std::int32_t RecordCount() const noexcept { return m_count; }

  private:
    FileSettings ReadHeaderFields();
    std::string ReadField();

    ArchiveReader m_archive;
    const FieldCipher& m_cipher;
    std::int32_t m_count = 0;
    std::string m_scratch;
    // The texts of the record being read, deciphered together.
    DecryptBatch m_texts;
};

}  // namespace quillock
