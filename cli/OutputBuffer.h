// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace quillock::cli {

// Collects standard output and writes it in large blocks: listing a file of 100,000 records
// makes one write per megabyte instead of one per line, and its memory stays bounded however
// much is written.
class OutputBuffer {
  public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    explicit OutputBuffer(std::FILE* sink, std::size_t blockSize = kBlockSize)
        : m_sink(sink), m_blockSize(blockSize) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // The text being collected; append to it, then call Collected().
    std::string& text() noexcept { return m_text; }
    // Writes the text out once a block is full.
    void Collected() {
        if (m_text.size() >= m_blockSize)
            Flush();
    }
    void Append(std::string_view text) {
        m_text += text;
        Collected();
    }
    // Writes everything collected. Throws CliError when the output cannot be written.
    void Flush();
    // Whether the output goes to a terminal, where control characters must not reach.
    bool IsTerminal() const noexcept;

  private:
    std::FILE* m_sink;
    std::size_t m_blockSize;
    std::string m_text;
};

}  // namespace quillock::cli
