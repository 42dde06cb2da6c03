// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
        // Whole records found after the ones the header counts (or, for a negative count, all
        // of them); they are read like the others rather than dropped.
        std::size_t uncounted = 0;
        // Bytes at the end that do not make a whole record; they are left out.
        std::size_t trailingBytes = 0;
        // Texts of records whose hex was not valid; each was read as empty.
        std::size_t invalidFields = 0;
    };

    // What the header held that was not as a writer makes it.
    struct HeaderDamage {
        bool negativeCount = false;
        // Texts of the header whose hex was not valid, read as empty; the master password's
        // among them counts in `masterPassword` too.
        std::size_t invalidFields = 0;
        bool masterPassword = false;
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

    // The record count as the header gives it; a negative count is damage (see HeaderDamage),
    // and ReadRecords then reads the records that are there.
    std::int32_t RecordCount() const noexcept { return m_count; }
    const HeaderDamage& headerDamage() const noexcept { return m_headerDamage; }

  private:
    // The numbers of a record whose texts wait in m_texts.
    struct PendingRecord {
        std::int32_t group;
        std::int32_t parentGroup;
        std::int32_t icon;
        NodeKind kind;
    };
    // Records are read in runs of this many: their texts are deciphered in one pass, then the
    // records are built.
    static constexpr std::size_t kRecordsPerRun = 512;
    static constexpr std::size_t kTextsPerRecord = 11;

    FileSettings ReadHeaderFields();
    std::string ReadField();
    // Reads one record's numbers into m_pending and adds its texts to m_texts. Returns how many
    // of its texts are not valid hex. Throws StoreError(EndOfFile) when the record is cut short;
    // whatever of it was read is forgotten then.
    std::size_t ReadRecord();

    ArchiveReader m_archive;
    const FieldCipher& m_cipher;
    std::int32_t m_count = 0;
    HeaderDamage m_headerDamage;
    std::string m_scratch;
    // The texts of the records of the current run, deciphered together.
    DecryptBatch m_texts;
    std::vector<PendingRecord> m_pending;
};

}  // namespace quillock
