// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SearchState.h"

#include <algorithm>

namespace quillock {

void SearchState::Restart() noexcept {
    m_nFoundField = kNoField;
    m_bFoundInFields = false;
    m_bFoundInNotes = false;
    m_nNotesSearchPos = 0;
}

void SearchState::ClearMarkers() noexcept {
    m_bFoundInFields = false;
    m_bFoundInNotes = false;
}

std::optional<int> SearchState::MarkedFieldOffset() const noexcept {
    if (!m_bFoundInFields || m_nFoundField < 0 || m_nFoundField >= kEndOfTree)
        return std::nullopt;
    return m_nFoundField;
}

std::optional<NotesRange> SearchState::MarkedNotesBytes(std::string_view notes) const noexcept {
    if (!m_bFoundInNotes)
        return std::nullopt;
    // After the user selected another node the offsets belong to other notes; like an edit
    // control, the range is cut to the text there is.
    const std::size_t end = std::min(m_nNotesSearchPos, notes.size());
    const std::size_t length = m_strLastSearch.size();
    const std::size_t begin =
        std::min(m_nNotesSearchPos >= length ? m_nNotesSearchPos - length : 0, end);
    return NotesRange{begin, end};
}

std::optional<NotesRange> SearchState::MarkedNotesRange(std::string_view notes,
                                                        const CodePage& codePage) const {
    const std::optional<NotesRange> bytes = MarkedNotesBytes(notes);
    if (!bytes)
        return std::nullopt;
    return NotesRange{PanePosition(notes, bytes->begin, codePage),
                      PanePosition(notes, bytes->end, codePage)};
}

std::size_t SearchState::PanePosition(std::string_view notes, std::size_t byteOffset,
                                      const CodePage& codePage) {
    byteOffset = std::min(byteOffset, notes.size());
    std::size_t position = 0;
    for (std::size_t i = 0; i < byteOffset; ++i) {
        const auto byte = static_cast<unsigned char>(notes[i]);
        // A text pane keeps CR LF as one paragraph break.
        if (byte == '\n' && i > 0 && notes[i - 1] == '\r')
            continue;
        if (codePage.IsUtf8())
            // A UTF-8 sequence is one character: two UTF-16 units from four bytes on.
            position += (byte & 0xC0) == 0x80 ? 0 : (byte >= 0xF0 ? 2 : 1);
        else
            position += codePage.ToUnicode(byte) > 0xFFFF ? 2 : 1;
    }
    return position;
}

}  // namespace quillock
