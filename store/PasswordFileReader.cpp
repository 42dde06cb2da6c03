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

void PasswordFileReader::ReadRecord(std::int32_t& group, std::int32_t& parentGroup,
                                    PasswordNode& record, std::size_t& invalidFields) {
    group = m_archive.ReadInt();
    parentGroup = m_archive.ReadInt();
    m_texts.Clear();
    for (int f = 0; f < 7; ++f)
        invalidFields += m_texts.Add(m_archive.ReadStringView(m_scratch)) ? 0 : 1;
    const std::int32_t icon = m_archive.ReadInt();
    const auto kind = static_cast<NodeKind>(m_archive.ReadInt());
    for (int f = 0; f < 4; ++f)
        invalidFields += m_texts.Add(m_archive.ReadStringView(m_scratch)) ? 0 : 1;
    m_texts.Decipher(m_cipher);
    // Each text is made at its exact length, in place.
    const auto text = [this](std::size_t f) { return std::string(m_texts.Text(f)); };
    record = PasswordNode{
        text(0), text(1), text(2), text(3), text(4),
        text(5), text(6), icon,    kind,    {text(7), text(8), text(9), text(10)}};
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
    const auto place = [&](std::int32_t group, std::int32_t parentGroup, PasswordNode&& record) {
        Latest placed{tree.Top(), 0};
        if (parentGroup == -1) {
            if (topLevelKind)
                record.kind = *topLevelKind;
        } else if (const Latest* parent = lookup(parentGroup)) {
            if (parent->depth + 1 < levels)
                placed = {parent->node, parent->depth + 1};
            else
                ++placement.tooDeep;
        } else {
            ++placement.misplaced;
        }
        placed.node = tree.Insert(placed.node, TVI_LAST, std::move(record));
        if (group >= 0 && static_cast<std::size_t>(group) < denseLimit)
            dense[group] = placed;
        else
            sparse[group] = placed;
    };

    std::int32_t group = 0;
    std::int32_t parentGroup = 0;
    for (std::int32_t i = 0; i < m_count; ++i) {
        PasswordNode record;
        ReadRecord(group, parentGroup, record, placement.invalidFields);
        place(group, parentGroup, std::move(record));
    }
    // Whole records after the counted ones (a count that was changed, or a negative one) are
    // records of the file all the same: dropping them here would drop them from the next save.
    while (m_archive.Remaining() >= kMinRecordSize) {
        const std::size_t start = m_archive.Position();
        PasswordNode record;
        std::size_t invalid = 0;
        try {
            ReadRecord(group, parentGroup, record, invalid);
        } catch (const StoreError& e) {
            if (e.code() != StoreError::Code::EndOfFile)
                throw;
            m_archive.Rewind(start);
            break;
        }
        placement.invalidFields += invalid;
        ++placement.uncounted;
        place(group, parentGroup, std::move(record));
    }
    placement.trailingBytes = m_archive.Remaining();
    m_texts.Wipe();
    return placement;
}

}  // namespace quillock
