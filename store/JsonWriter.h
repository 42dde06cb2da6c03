// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <functional>

#include "store/CodePage.h"
#include "store/FileSettings.h"
#include "store/RecordTree.h"

namespace quillock {

// Writes a whole file as one line of JSON:
//   {"settings": {...}, "tree": [node, ...]}
// with every record's fields and its children nested below it. Texts are converted to UTF-8.
// The master password and the file's hint answer are left out. The tree is walked with a stack
// of its own, so a damaged file nesting records 100,000 deep exports like any other.
// The text is appended to `out`; `collected`, when given, is called after each record so that
// a caller can write out what has collected (and clear it) as it grows.
class JsonWriter {
  public:
    JsonWriter(const CodePage& codePage, std::string& out, std::function<void()> collected = {})
        : m_codePage(codePage), m_out(out), m_collected(std::move(collected)) {}

    void Write(const RecordTree& tree, const FileSettings& settings);

    // Appends UTF-8 text as a JSON string: quoted, with quotes, backslashes and control
    // characters escaped.
    static void AppendString(std::string& out, std::string_view utf8);

  private:
    void AppendText(std::string_view bytes);
    void AppendTexts(const std::array<std::string, 4>& texts);
    void AppendSettings(const FileSettings& settings);
    // Everything of a node up to the opening of its "children" array.
    void AppendNodeStart(const PasswordNode& record);

    const CodePage& m_codePage;
    std::string& m_out;
    std::function<void()> m_collected;
    std::string m_scratch;
};

}  // namespace quillock
