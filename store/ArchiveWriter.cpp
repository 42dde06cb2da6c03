// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ArchiveWriter.h"

#include <stdexcept>

namespace quillock {

// Little-endian: 0x01020304 appends the bytes 04 03 02 01.
void ArchiveWriter::WriteWord(std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    m_bytes.append(bytes, 4);
}

// Length 300 gives FF 2C 01. The 16-bit form stops below 0xFFFE because ArchiveReader takes FFFE
// as the UTF-16 marker and FFFF as the sign of a 32-bit length.
void ArchiveWriter::WriteStringLength(std::size_t length) {
    if (length < 0xFF) {
        m_bytes.push_back(static_cast<char>(length));
    } else if (length < 0xFFFE) {
        m_bytes.push_back('\xFF');
        m_bytes.push_back(static_cast<char>(length & 0xFF));
        m_bytes.push_back(static_cast<char>(length >> 8));
    } else {
        // The format has no room for strings of 4 GiB and more.
        if (length > 0xFFFFFFFEu)
            throw std::length_error("string too long for the file format");
        // FF followed by the 16-bit FFFF tells the reader that a 32-bit length word comes next.
        m_bytes.append("\xFF\xFF\xFF", 3);
        WriteWord(static_cast<std::uint32_t>(length));
    }
}

void ArchiveWriter::WriteString(std::string_view text) {
    WriteStringLength(text.size());
    m_bytes.append(text);
}

}  // namespace quillock
