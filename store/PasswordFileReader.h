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

namespace quillock {

// Reads the bytes of a password or template file in two steps, so the caller can ask for the
// master password between the header and the records. Throws StoreError(EndOfFile) when the
// bytes end before a value is complete.
class PasswordFileReader {
  public:
    // The smallest record the format allows: group, parent group, eleven empty strings, icon and
    // kind. A record count that cannot fit in the bytes left is known to be damaged at once.
    static constexpr std::size_t kMinRecordSize = 4 + 4 + 11 * 1 + 4 + 4;

    PasswordFileReader(std::string_view bytes, std::string path, const FieldCipher& cipher)
        : m_archive(bytes, std::move(path)), m_cipher(cipher) {}

    // Reads the record count and the header, deciphering its texts.
    FileSettings ReadHeader();

    // Reads the records into `tree`, which should be empty: each goes below the most recent
    // record of its parent group, in file order. Records of the top-level group (parent group -1)
    // go to the top level with their kind, or with `topLevelKind` when one is given. A record
    // whose parent group names no record read so far (a damaged or foreign file) is placed at the
    // top level too, rather than lost. Returns how many records were placed so.
    std::size_t ReadRecords(RecordTree& tree, std::optional<NodeKind> topLevelKind = std::nullopt);

    // The record count as the header gives it; negative counts mean no records.
    std::int32_t RecordCount() const noexcept { return m_count; }

  private:
    std::string ReadField();

    ArchiveReader m_archive;
    const FieldCipher& m_cipher;
    std::int32_t m_count = 0;
    std::string m_scratch;
    // The texts of the record being read, deciphered together.
    DecryptBatch m_texts;
};

}  // namespace quillock
