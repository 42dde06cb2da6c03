// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "store/CodePage.h"

namespace quillock {

// A stretch of a record's notes, from `begin` up to (not including) `end`.
struct NotesRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const NotesRange&) const = default;
};

// Where Find stands between two Find Next requests. The category tree view owns one and hands it
// to SearchTree, which moves it on; the field list and the notes pane read it to mark the match
// every time they refill, whichever node they then show. It names no node: the tree's
// selection is the node Find continues from.
struct SearchState {
    // Values of m_nFoundField besides the field indices 0 to 9.
    static constexpr int kNoField = -1;
    static constexpr int kEndOfTree = 10;

    // The field cursor within the node searched next: kNoField, the index of the last matched
    // field (0 title, 1 user name, 2 password, 3 hint question, 4 hint answer, 5 type; custom
    // fields 1 to 4 are 6 to 9 on an item and 1 to 4 on the root or a category, which is each
    // field's row below the Title row in the field list), or kEndOfTree.
    int m_nFoundField = kNoField;
    // The last Find Next stopped at a field of the field list, or in the notes.
    bool m_bFoundInFields = false;
    bool m_bFoundInNotes = false;
    // The offset in the stored notes where the next notes search starts: the end of the last
    // notes match.
    std::size_t m_nNotesSearchPos = 0;
    // The lower-cased text of the last match; empty once the end of the tree was reached.
    std::u32string m_strLastSearch;

    // A new search from the find box: the cursor goes back to the start and no match is marked.
    void Restart() noexcept;
    // The Find dialog was closed: the list and the notes stop marking the match.
    void ClearMarkers() noexcept;

    // The field the list marks: its row is the Title row + this offset. Nothing when the last
    // Find Next did not stop in a field. The offset stays what the match set when the user
    // selects another node, so a list must ignore an offset past its last row.
    std::optional<int> MarkedFieldOffset() const noexcept;
    // The notes text the pane marks, as byte offsets into the stored `notes` of the node it
    // shows, cut to their length. Nothing when the last Find Next did not stop in the notes.
    std::optional<NotesRange> MarkedNotesBytes(std::string_view notes) const noexcept;
    // The same as positions in the text a notes pane shows: the notes converted from
    // `codePage`, counted in UTF-16 code units, with a CR LF pair taken as one line break.
    std::optional<NotesRange> MarkedNotesRange(
        std::string_view notes, const CodePage& codePage = CodePage::Default()) const;

    // A byte offset into stored notes as a position in the pane's text (see MarkedNotesRange).
    static std::size_t PanePosition(std::string_view notes, std::size_t byteOffset,
                                    const CodePage& codePage = CodePage::Default());
};

}  // namespace quillock
