// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillock {

// Reads the archive format over bytes in memory. Every read that runs past the end throws
// StoreError(EndOfFile); a length is checked against the bytes left before anything is
// allocated for it, so no input can make the reader allocate without bound.
class ArchiveReader {
  public:
    ArchiveReader(std::string_view bytes, std::string path)
        : m_bytes(bytes), m_path(std::move(path)) {}

    // The number and string reads below take their common case here, inline: a load reads
    // millions of them.
    std::uint32_t ReadWord() {
        Need(4, "a number");
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + m_pos);
        m_pos += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadWord()); }
    // A string's bytes. A string in the UTF-16 form is converted to 8-bit text (Windows-1252;
    // characters outside it become "?").
    std::string ReadString();
    // The same without copying, for the common 8-bit form; UTF-16 strings are converted into
    // `scratch` and a view of it is returned.
    std::string_view ReadStringView(std::string& scratch) {
        // A one-byte length with the whole string after it.
        if (m_pos < m_bytes.size()) {
            const auto length = static_cast<std::uint8_t>(m_bytes[m_pos]);
            if (length < 0xFF && length < m_bytes.size() - m_pos) {
                const std::string_view text = m_bytes.substr(m_pos + 1, length);
                m_pos += 1 + std::size_t{length};
                return text;
            }
        }
        return ReadStringViewSlow(scratch);
    }

    std::size_t Remaining() const noexcept { return m_bytes.size() - m_pos; }
    std::size_t Position() const noexcept { return m_pos; }
    // Goes back to a position Position() gave, to read again from there.
    void Rewind(std::size_t position) noexcept {
        m_pos = position < m_bytes.size() ? position : m_bytes.size();
    }
    const std::string& path() const noexcept { return m_path; }
    // Throws the end-of-file error for this archive, with `what` as the detail.
    [[noreturn]] void FailEndOfFile(const std::string& what) const;

  private:
    void Need(std::size_t count, const char* what) const {
        if (count > Remaining())
            FailEndOfFile(what);
    }
    std::string_view ReadStringViewSlow(std::string& scratch);
    std::uint8_t ReadByte();
    std::uint16_t ReadShort();

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    std::string m_path;
};

}  // namespace quillock
