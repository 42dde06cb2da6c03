// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ArchiveReader.h"

#include <cstring>

#include "store/StoreError.h"

namespace quillock {
namespace {

// Windows-1252 for the code points 0x80 to 0x9F; the rest of 0x00-0xFF maps to itself.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

void ArchiveReader::FailEndOfFile(const std::string& what) const {
    throw StoreError(StoreError::Code::EndOfFile, m_path,
                     what + " at byte " + std::to_string(m_pos));
}

std::uint8_t ArchiveReader::ReadByte() {
    Need(1, "a string length");
    return static_cast<std::uint8_t>(m_bytes[m_pos++]);
}

std::uint16_t ArchiveReader::ReadShort() {
    Need(2, "a string length");
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + m_pos);
    m_pos += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::string_view ArchiveReader::ReadStringViewSlow(std::string& scratch) {
    // The prefix: a byte below FF is the length; otherwise a 16-bit value follows, where FFFF
    // announces a 32-bit length and FFFE marks a UTF-16 string whose own prefix comes next.
    bool wide = false;
    std::uint64_t length = 0;
    for (int pass = 0;; ++pass) {
        const std::uint8_t b = ReadByte();
        if (b < 0xFF) {
            length = b;
            break;
        }
        const std::uint16_t w = ReadShort();
        if (w == 0xFFFE && pass == 0) {
            wide = true;
            continue;
        }
        if (w == 0xFFFE)
            FailEndOfFile("a damaged string length");
        length = w == 0xFFFF ? ReadWord() : w;
        break;
    }
    if (!wide) {
        Need(length, "a string");
        std::string_view text = m_bytes.substr(m_pos, length);
        m_pos += length;
        return text;
    }
    Need(length * 2, "a string");
    scratch.resize(length);
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + m_pos);
    for (std::size_t i = 0; i < length; ++i)
        scratch[i] = ToCp1252(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    m_pos += length * 2;
    return scratch;
}

std::string ArchiveReader::ReadString() {
    std::string scratch;
    std::string_view text = ReadStringView(scratch);
    if (text.data() == scratch.data())
        return scratch;
    return std::string(text);
}

}  // namespace quillock
