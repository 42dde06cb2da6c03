// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PasswordFileReader.h"

#include <unordered_map>
#include <vector>

#include "store/StoreError.h"

namespace quillock {

std::string PasswordFileReader::ReadField() {
    const std::string_view hex = m_archive.ReadStringView(m_scratch);
    if (!FieldCipher::IsValidHex(hex))
        ++m_headerDamage.invalidFields;
    return m_cipher.Decrypt(hex);
}

FileSettings PasswordFileReader::ReadHeader() {
    try {
        return ReadHeaderFields();
    } catch (const StoreError& e) {
        if (e.code() != StoreError::Code::EndOfFile)
            throw;
        // Bytes that do not even hold a header are most likely some other kind of file.
        throw StoreError(StoreError::Code::NotPasswordFile, e.path(),
                         "its header ends too early: " + e.detail());
    }
}

FileSettings PasswordFileReader::ReadHeaderFields() {
    m_count = m_archive.ReadInt();
    FileSettings s;
    s.signature = ReadField();
    s.version = m_archive.ReadWord();
    const std::size_t invalidBefore = m_headerDamage.invalidFields;
    s.masterPassword = ReadField();
    m_headerDamage.masterPassword = m_headerDamage.invalidFields != invalidBefore;
    s.hintQuestion = ReadField();
    s.hintAnswer = ReadField();
    for (auto& name : s.customFieldNames)
        name = ReadField();
    s.rootColour = m_archive.ReadWord();
    s.categoryColour = m_archive.ReadWord();
    s.itemColour = m_archive.ReadWord();
    m_headerDamage.negativeCount = m_count < 0;
    if (m_count > 0 &&
        static_cast<std::uint64_t>(m_count) * kMinRecordSize > m_archive.Remaining()) {
        m_archive.FailEndOfFile("the header counts " + std::to_string(m_count) +
                                " records, more than the file can hold,");
    }
    return s;
}

std::size_t PasswordFileReader::ReadRecord() {
    const std::size_t firstText = m_texts.Count();
    try {
        PendingRecord record{};
        record.group = m_archive.ReadInt();
        record.parentGroup = m_archive.ReadInt();
        std::size_t invalid = 0;
        for (int f = 0; f < 7; ++f)
            invalid += m_texts.Add(m_archive.ReadStringView(m_scratch)) ? 0 : 1;
        record.icon = m_archive.ReadInt();
        record.kind = static_cast<NodeKind>(m_archive.ReadInt());
        for (int f = 0; f < 4; ++f)
            invalid += m_texts.Add(m_archive.ReadStringView(m_scratch)) ? 0 : 1;
        m_pending.push_back(record);
        return invalid;
    } catch (const StoreError&) {
        m_texts.DropFrom(firstText);
        throw;
    }
}

PasswordFileReader::Placement PasswordFileReader::ReadRecords(RecordTree& tree,
                                                              std::optional<NodeKind> topLevelKind,
                                                              std::size_t levels) {
    // The most recent record of each group, with its depth (0 at the top level). Writers number
    // groups densely from 0, so a vector serves them; any other number a foreign writer used goes
    // to the hash map.
    struct Latest {
        TreeNode* node = nullptr;
        std::size_t depth = 0;
    };
    const std::size_t denseLimit = m_count > 0 ? static_cast<std::size_t>(m_count) + 1 : 0;
    std::vector<Latest> dense(denseLimit);
    std::unordered_map<std::int32_t, Latest> sparse;
    auto lookup = [&](std::int32_t group) -> const Latest* {
        if (group >= 0 && static_cast<std::size_t>(group) < denseLimit)
            return dense[group].node ? &dense[group] : nullptr;
        auto it = sparse.find(group);
        return it == sparse.end() ? nullptr : &it->second;
    };

    Placement placement;
    const auto place = [&](const PendingRecord& pending, std::size_t firstText) {
        Latest placed{tree.Top(), 0};
        NodeKind kind = pending.kind;
        if (pending.parentGroup == -1) {
            if (topLevelKind)
                kind = *topLevelKind;
        } else if (const Latest* parent = lookup(pending.parentGroup)) {
            if (parent->depth + 1 < levels)
                placed = {parent->node, parent->depth + 1};
            else
                ++placement.tooDeep;
        } else {
            ++placement.misplaced;
        }
        // The record is made where it stays, each text at its exact length.
        placed.node = tree.AppendBuilt(placed.node, [&](PasswordNode& record) {
            const auto text = [&](std::size_t f) { return std::string(m_texts.Text(firstText + f)); };
            record.title = text(0);
            record.userName = text(1);
            record.password = text(2);
            record.hintQuestion = text(3);
            record.hintAnswer = text(4);
            record.type = text(5);
            record.notes = text(6);
            record.icon = pending.icon;
            record.kind = kind;
            for (std::size_t f = 0; f < 4; ++f)
                record.customFields[f] = text(7 + f);
        });
        if (pending.group >= 0 && static_cast<std::size_t>(pending.group) < denseLimit)
            dense[pending.group] = placed;
        else
            sparse[pending.group] = placed;
    };
    // Deciphers the texts of the records read so far in one pass, then puts the records in the
    // tree in file order.
    const auto buildRun = [&] {
        m_texts.Decipher(m_cipher);
        for (std::size_t i = 0; i < m_pending.size(); ++i)
            place(m_pending[i], i * kTextsPerRecord);
        m_pending.clear();
        m_texts.Clear();
    };

    m_pending.reserve(kRecordsPerRun);
    for (std::int32_t i = 0; i < m_count; ++i) {
        placement.invalidFields += ReadRecord();
        if (m_pending.size() == kRecordsPerRun)
            buildRun();
    }
    // Whole records after the counted ones (a count that was changed, or a negative one) are
    // records of the file all the same: dropping them here would drop them from the next save.
    while (m_archive.Remaining() >= kMinRecordSize) {
        const std::size_t start = m_archive.Position();
        try {
            placement.invalidFields += ReadRecord();
        } catch (const StoreError& e) {
            if (e.code() != StoreError::Code::EndOfFile)
                throw;
            m_archive.Rewind(start);
            break;
        }
        ++placement.uncounted;
        if (m_pending.size() == kRecordsPerRun)
            buildRun();
    }
    buildRun();
    placement.trailingBytes = m_archive.Remaining();
    m_texts.Wipe();
    return placement;
}

}  // namespace quillock
