// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/CliError.h"

namespace quillock::cli {

// Writes the collected text to the sink and flushes it, emptying the buffer whether or not that
// worked; IsTerminal asks the same sink's descriptor.
void OutputBuffer::Flush() {
    const bool written = std::fwrite(m_text.data(), 1, m_text.size(), m_sink) == m_text.size() &&
                         std::fflush(m_sink) == 0;
    // Cleared before the throw, so a later Flush does not send the failed block again.
    m_text.clear();
    if (!written)
        throw CliError::Failure(std::string("cannot write the output: ") + std::strerror(errno));
}

bool OutputBuffer::IsTerminal() const noexcept {
    return ::isatty(::fileno(m_sink)) == 1;
}

}  // namespace quillock::cli
