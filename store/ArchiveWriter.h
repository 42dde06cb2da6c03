// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillock {

// Builds the byte stream of the archive format the files use: little-endian 32-bit numbers and
// strings behind a 1-, 3- or 7-byte length prefix.
class ArchiveWriter {
  public:
    void WriteWord(std::uint32_t value);
    void WriteInt(std::int32_t value) { WriteWord(static_cast<std::uint32_t>(value)); }
    void WriteString(std::string_view text);
    // Writes the prefix for a string of `length` bytes; the caller appends the bytes.
    void WriteStringLength(std::size_t length);
    void WriteRaw(std::string_view bytes) { m_bytes.append(bytes); }
    // Adds `count` bytes for the caller to fill in and returns where they start; valid until the
    // next write.
    char* Extend(std::size_t count) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + count);
        return m_bytes.data() + at;
    }

    std::string& bytes() noexcept { return m_bytes; }
    const std::string& bytes() const noexcept { return m_bytes; }
    void Reserve(std::size_t size) { m_bytes.reserve(size); }

    // Size of the length prefix for a string of `length` bytes.
    static constexpr std::size_t PrefixSize(std::size_t length) noexcept {
        return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
    }

  private:
    std::string m_bytes;
};

}  // namespace quillock
