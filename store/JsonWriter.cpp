// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/JsonWriter.h"

#include "store/Secrets.h"

#include <vector>

namespace quillock {

void JsonWriter::AppendString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Converts from the file's code page into m_scratch, then quotes the result into m_out. The old
// scratch text is wiped first, since it may have held a password.
void JsonWriter::AppendText(std::string_view bytes) {
    WipeString(m_scratch);
    m_codePage.AppendAsUtf8(m_scratch, bytes);
    AppendString(m_out, m_scratch);
}

// Always writes all four texts, empty ones too, as a JSON array such as ["a", "b", "", ""].
void JsonWriter::AppendTexts(const std::array<std::string, 4>& texts) {
    std::string& out = m_out;
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ", ";
        AppendText(texts[i]);
    }
    out += ']';
}

void JsonWriter::AppendSettings(const FileSettings& s) {
    std::string& out = m_out;
    out += "{\"signature\": ";
    AppendText(s.signature);
    out += ", \"version\": " + std::to_string(s.version);
    out += ", \"hintQuestion\": ";
    AppendText(s.hintQuestion);
    out += ", \"customFieldNames\": ";
    AppendTexts(s.customFieldNames);
    out += ", \"rootColour\": " + std::to_string(s.rootColour);
    out += ", \"categoryColour\": " + std::to_string(s.categoryColour);
    out += ", \"itemColour\": " + std::to_string(s.itemColour);
    out += '}';
}

void JsonWriter::AppendNodeStart(const PasswordNode& r) {
    std::string& out = m_out;
    out += "{\"title\": ";
    AppendText(r.title);
    out += ", \"userName\": ";
    AppendText(r.userName);
    out += ", \"password\": ";
    AppendText(r.password);
    out += ", \"hintQuestion\": ";
    AppendText(r.hintQuestion);
    out += ", \"hintAnswer\": ";
    AppendText(r.hintAnswer);
    out += ", \"type\": ";
    AppendText(r.type);
    out += ", \"notes\": ";
    AppendText(r.notes);
    out += ", \"icon\": " + std::to_string(r.icon);
    out += ", \"kind\": " + std::to_string(static_cast<std::int32_t>(r.kind));
    out += ", \"customFields\": ";
    AppendTexts(r.customFields);
    out += ", \"children\": [";
}

// Suppose Top holds A (with one child C) and B. The loop writes A's start, then C's start, then
// "]}" to close C and "]}" to close A, then ", " and B's start, then "]}" for B. Last comes "]"
// for the tree array, and the brace below closes the outer object.
void JsonWriter::Write(const RecordTree& tree, const FileSettings& settings) {
    std::string& out = m_out;
    out += "{\"settings\": ";
    AppendSettings(settings);
    out += ", \"tree\": [";

    // Each frame is a sibling chain being written: its parent and the next child to write.
    struct Frame {
        const TreeNode* parent;
        std::size_t next;
    };
    std::vector<Frame> stack{{tree.Top(), 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.parent->childCount()) {
            // Closes a node's children and the node, or at the top the "tree" array.
            out += stack.size() > 1 ? "]}" : "]";
            stack.pop_back();
            continue;
        }
        if (frame.next > 0)
            out += ", ";
        // next is advanced before push_back, because push_back may reallocate the stack and leave
        // frame dangling.
        const TreeNode* node = frame.parent->child(frame.next++);
        AppendNodeStart(node->record());
        stack.push_back({node, 0});
        // Runs once per record, right after its own fields are appended and before any of its
        // children.
        if (m_collected)
            m_collected();
    }
    out += "}\n";
    // The scratch buffer last held converted record text, so it is wiped rather than left to
    // outlast the write.
    WipeString(m_scratch);
}

}  // namespace quillock
