#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cli/OutputBuffer.h"
#include "cli/TextCodec.h"
#include "store/FileSettings.h"
#include "store/RecordTree.h"

namespace quillock::cli {

// Writes a whole file as one line of JSON:
//   {"settings": {...}, "tree": [node, ...]}
// with every record's fields and its children nested below it. Texts are converted to UTF-8.
// The master password and the file's hint answer are left out. The tree is walked with a stack
// of its own, so a damaged file nesting records 100,000 deep exports like any other.
class JsonExporter {
  public:
    JsonExporter(const TextCodec& codec, OutputBuffer& out) : m_codec(codec), m_out(out) {}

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

    const TextCodec& m_codec;
    OutputBuffer& m_out;
    std::string m_scratch;
};

}  // namespace quillock::cli
