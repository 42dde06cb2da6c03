// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/KeePassXml.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "store/StoreError.h"

namespace quillock {
namespace {

// Prefix of the CustomData keys this program writes for its own fields. An Item whose key lacks it
// is ignored on reading.
constexpr std::string_view kPrefix = "Quillock.";
// Followed by one digit from 1 to 4. For example, "Quillock.CustomField2" fills customFields[1].
constexpr std::string_view kFieldPrefix = "Quillock.CustomField";

// The place of an element that the reader acts on.
enum class Tag {
    // Stands for every element name not listed below. It is also what Parent returns when the
    // stack holds too few tags.
    Other,
    KeePassFile,
    Meta,
    RecycleBinUuid,
    Root,
    Group,
    Entry,
    Uuid,
    Name,
    Notes,
    Tags,
    String,
    Key,
    Value,
    CustomData,
    Item,
    History,
    Binary,
};

Tag TagOf(const char* name) {
    // Called for every element of a large file: told apart by the first letter first.
    const std::string_view n(name);
    // Only an exact match gives the tag, so names sharing a first letter, such as "Keys" or "Bin",
    // still come out as Other.
    auto is = [&](std::string_view text, Tag tag) { return n == text ? tag : Tag::Other; };
    switch (n.empty() ? '\0' : n[0]) {
        case 'B': return is("Binary", Tag::Binary);
        case 'C': return is("CustomData", Tag::CustomData);
        case 'E': return is("Entry", Tag::Entry);
        case 'G': return is("Group", Tag::Group);
        case 'H': return is("History", Tag::History);
        case 'I': return is("Item", Tag::Item);
        // Two names begin with K, so "Key" is tested first and the rest falls to KeePassFile.
        case 'K': return n == "Key" ? Tag::Key : is("KeePassFile", Tag::KeePassFile);
        case 'M': return is("Meta", Tag::Meta);
        case 'N': return n == "Name" ? Tag::Name : is("Notes", Tag::Notes);
        case 'R': return n == "Root" ? Tag::Root : is("RecycleBinUUID", Tag::RecycleBinUuid);
        case 'S': return is("String", Tag::String);
        case 'T': return is("Tags", Tag::Tags);
        case 'U': return is("UUID", Tag::Uuid);
        case 'V': return is("Value", Tag::Value);
        default: return Tag::Other;
    }
}

// Empties a buffer that may hold a secret, wiping what it held. Every buffer of the reader is
// emptied this way each time, so the bytes past its end were wiped already: this is cheaper
// than wiping the whole capacity at every element.
void Clear(std::string& text) noexcept {
    WipeBytes(text.data(), text.size());
    text.clear();
}

// Reads the export element by element (expat), keeping only the path of tags and the text of
// the element being read.
class Reader {
  public:
    // Keeps references to path and tree, so both must outlive the Reader. Read builds it as a
    // temporary, which guarantees this.
    Reader(const std::string& path, ForeignTree& tree) : m_path(path), m_tree(tree) {}
    // Runs on a throw from Run as well, so field text still in the buffers is wiped either way.
    ~Reader() {
        WipeString(m_text);
        WipeString(m_key);
        WipeString(m_value);
    }

    void Run(std::string_view bytes) {
        // Owned by unique_ptr, so XML_ParserFree runs even when Run throws.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), &XML_ParserFree);
        if (!parser)
            throw std::bad_alloc();
        // The handlers reach the parser through this copy, for Stop, Fail and the line number. It
        // is valid only while Run is executing.
        m_parser = parser.get();
        // Hands this object to expat, so the static handlers can cast it back.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Reader::OnStart, &Reader::OnEnd);
        XML_SetCharacterDataHandler(m_parser, &Reader::OnText);
        // An export has no document type; one with entity declarations is hostile or no export.
        XML_SetStartDoctypeDeclHandler(m_parser, &Reader::OnDoctype);
        // Fed in pieces, so an offset never exceeds what expat's int takes.
        constexpr std::size_t kPiece = std::size_t{1} << 24;
        std::size_t pos = 0;
        // A do-while, so even empty input gets one XML_Parse call with the final flag set.
        do {
            // A 40 MiB input goes in pieces of 16 MiB, 16 MiB and 8 MiB, and only the third is
            // marked last.
            const std::size_t n = std::min(kPiece, bytes.size() - pos);
            const bool last = pos + n == bytes.size();
            if (XML_Parse(m_parser, bytes.data() + pos, static_cast<int>(n), last) ==
                XML_STATUS_ERROR) {
                // A handler's exception wins, since the stop it caused is what made XML_Parse
                // report an error.
                if (m_failure)
                    std::rethrow_exception(m_failure);
                // A reason given to Stop replaces the error code expat reports for the stop
                // itself.
                Fail(m_error.empty() ? XML_ErrorString(XML_GetErrorCode(m_parser)) : m_error);
            }
            pos += n;
        } while (pos < bytes.size());
        // Reached only when every piece parsed without error.
        if (!m_sawRoot)
            Fail("the file holds no KeePassFile element");
    }

  private:
    [[noreturn]] void Fail(const std::string& what) {
        throw StoreError(StoreError::Code::BadFormat, m_path,
                         "line " + std::to_string(XML_GetCurrentLineNumber(m_parser)) + ": " + what);
    }
    // Keeps only the first reason, so later stops cannot overwrite it. A non-resumable stop makes
    // the pending XML_Parse return an error.
    void Stop(std::string what) {
        if (m_error.empty())
            m_error = std::move(what);
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Returns the tag up levels below the top of m_tags. With [KeePassFile, Root, Group, Entry],
    // Parent() gives Group and Parent(2) gives Root.
    Tag Parent(std::size_t up = 1) const {
        return m_tags.size() > up ? m_tags[m_tags.size() - 1 - up] : Tag::Other;
    }
    // True from an accepted Entry's start until its end hands the entry to the tree.
    bool InEntry() const { return m_entry != nullptr; }

    static void XMLCALL OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        static_cast<Reader*>(self)->Stop("a document type declaration is not taken");
    }
    // Expat is C: an exception must not unwind through its frames, which would leave the parser
    // half-way through a step and its memory unowned. A handler's failure is kept, the parser
    // stopped, and the failure thrown again once XML_Parse has returned.
    template <typename F>
    static void Guarded(void* self, F&& handle) {
        // Once a handler has failed, the callbacks expat still makes before stopping do nothing.
        auto* reader = static_cast<Reader*>(self);
        if (reader->m_failure)
            return;
        try {
            handle(*reader);
        } catch (...) {
            reader->m_failure = std::current_exception();
            XML_StopParser(reader->m_parser, XML_FALSE);
        }
    }
    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char**) {
        Guarded(self, [name](Reader& reader) { reader.Start(name); });
    }
    static void XMLCALL OnEnd(void* self, const XML_Char*) {
        Guarded(self, [](Reader& reader) { reader.End(); });
    }
    // Expat may split one element's text over several calls, so each piece is appended while
    // capture is on.
    static void XMLCALL OnText(void* self, const XML_Char* text, int length) {
        Guarded(self, [text, length](Reader& reader) {
            if (reader.m_capture)
                reader.m_text.append(text, static_cast<std::size_t>(length));
        });
    }

    void Start(const char* name) {
        // After a stop, no further element is acted on.
        if (!m_error.empty())
            return;
        const Tag tag = TagOf(name);
        // The first element must be KeePassFile. Any other root stops the parse.
        if (m_tags.empty()) {
            if (tag != Tag::KeePassFile)
                return Stop(std::string("the root element is <") + name + ">, not <KeePassFile>");
            m_sawRoot = true;
        }
        // The limit is checked before the push, so m_tags never holds more than kMaxElementDepth
        // tags.
        if (m_tags.size() >= KeePassXml::kMaxElementDepth)
            return Stop("elements are nested more than " +
                        std::to_string(KeePassXml::kMaxElementDepth) + " deep");
        // Read before the push, so parent is the enclosing element rather than this one.
        const Tag parent = m_tags.empty() ? Tag::Other : m_tags.back();
        m_tags.push_back(tag);
        // Capture is turned off at each new element, so a child's text, or text after it, never
        // joins its parent's text.
        m_capture = false;
        // Inside a skipped subtree only its depth is counted, where 1 is the skipped element
        // itself.
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            // Depth 2 inside a History is its direct child. An Entry there marks this History as
            // holding a version, and the mark counts once per History.
            if (m_inHistory && tag == Tag::Entry && m_skipDepth == 2)
                m_historyHeld = true;
            return;
        }
        switch (tag) {
            case Tag::Group:
                // A group is kept only directly under Root or under another kept group. Groups
                // anywhere else are skipped with all their contents.
                if (parent == Tag::Root || (parent == Tag::Group && !m_groups.empty())) {
                    const ForeignTree::GroupId at =
                        m_groups.empty() ? ForeignTree::kTop : m_groups.back();
                    PasswordNode record;
                    // -1 is also what IconOf gives for a bad icon. It stays unless a Quillock.Icon
                    // item sets one.
                    record.icon = -1;
                    m_groups.push_back(m_tree.AddGroup(at, std::move(record), false, m_path));
                } else {
                    m_skipDepth = 1;
                }
                break;
            case Tag::Entry:
                // An entry is kept only directly inside a kept group and never nested in another
                // entry. Otherwise it is skipped whole.
                if (parent == Tag::Group && !m_groups.empty() && !InEntry()) {
                    m_entry = std::make_unique<ForeignEntry>();
                } else {
                    m_skipDepth = 1;
                }
                break;
            case Tag::History:
                // The current entry's History is skipped whole, but its end adds to the history
                // count noted as lost.
                if (InEntry() && parent == Tag::Entry) {
                    m_inHistory = true;
                    m_historyHeld = false;
                    m_skipDepth = 1;
                }
                break;
            case Tag::Binary:
                // Only counted, never read, and only when directly under the entry.
                if (InEntry() && parent == Tag::Entry)
                    ++m_attachmentCount;
                break;
            case Tag::String:
            case Tag::Item:
                // Both are reset at each pair's start, so a pair lacking a Key or Value never
                // takes the previous pair's.
                m_key.clear();
                Clear(m_value);
                break;
            case Tag::RecycleBinUuid:
            case Tag::Uuid:
            case Tag::Name:
            case Tag::Notes:
            case Tag::Tags:
            case Tag::Key:
            case Tag::Value:
                // Elements whose text is kept: the buffer is emptied and capture turned on.
                Clear(m_text);
                m_capture = true;
                break;
            default:
                break;
        }
    }

    void End() {
        // After a stop expat may still end the element it was in; nothing more is read then.
        if (m_tags.empty() || !m_error.empty()) {
            if (!m_tags.empty())
                m_tags.pop_back();
            return;
        }
        // The element now ending. Its parent is read below, before the pop.
        const Tag tag = m_tags.back();
        m_capture = false;
        if (m_skipDepth > 0) {
            --m_skipDepth;
            m_tags.pop_back();
            // When the skipped History closes, the count grows by one if an entry was seen in it.
            if (m_skipDepth == 0 && m_inHistory) {
                m_historyCount += m_historyHeld;
                m_inHistory = false;
            }
            return;
        }
        const Tag parent = Parent();
        m_tags.pop_back();
        switch (tag) {
            case Tag::RecycleBinUuid:
                // The id must be read before a group's UUID ends for that group to match. A Meta
                // that comes later finds its groups already added.
                if (parent == Tag::Meta)
                    m_recycleBin = m_text;
                break;
            case Tag::Uuid:
                // The group was already added when it started, so it is taken back out of the
                // tree. m_skipDepth 1 counts the still-open Group element, so its end goes through
                // the skip branch and m_groups is not popped twice.
                if (parent == Tag::Group && !InEntry() && !m_recycleBin.empty() &&
                    m_text == m_recycleBin && !m_groups.empty()) {
                    // The recycle bin: left out with all it holds.
                    m_groups.pop_back();
                    m_tree.DropLastGroup(m_groups.empty() ? ForeignTree::kTop : m_groups.back());
                    m_skipDepth = 1;
                    m_recycleSkipped = true;
                }
                break;
            case Tag::Name:
                // Names the innermost open group, but only when Name is its direct child.
                if (parent == Tag::Group && !InEntry() && !m_groups.empty())
                    m_tree.record(m_groups.back()).title = m_text;
                break;
            case Tag::Notes:
                if (parent == Tag::Group && !InEntry() && !m_groups.empty())
                    m_tree.record(m_groups.back()).notes = m_text;
                break;
            case Tag::Tags:
                // Only the entry's own Tags element, not one nested deeper.
                if (parent == Tag::Entry && InEntry())
                    SplitTags(m_text);
                break;
            case Tag::Key:
                if (parent == Tag::String || parent == Tag::Item)
                    m_key = m_text;
                break;
            case Tag::Value:
                // The swap moves the value without copying a secret. m_text then holds the old
                // value, which the Clear at the end wipes.
                if (parent == Tag::String || parent == Tag::Item)
                    std::swap(m_value, m_text);
                break;
            case Tag::String:
                // Only a String directly inside the current entry is taken.
                if (parent == Tag::Entry && InEntry())
                    TakeString();
                break;
            case Tag::Item:
                // Serves CustomData of an entry or a group. TakeCustomData works out which.
                if (parent == Tag::CustomData)
                    TakeCustomData();
                break;
            case Tag::Entry:
                if (InEntry()) {
                    // Hands the finished entry to the innermost open group.
                    m_tree.AddEntry(m_groups.back(), std::move(*m_entry));
                    m_entry.reset();
                }
                break;
            case Tag::Group:
                // Closes the innermost group, so later entries and groups attach to its parent.
                if (!m_groups.empty()) {
                    m_groups.pop_back();
                }
                break;
            case Tag::KeePassFile:
                // The root's end is the one place where the loss notes are added.
                Finish();
                break;
            default:
                break;
        }
        // Wiped after every end, so the next element starts empty and secret text does not linger.
        Clear(m_text);
    }

    // Splits on commas and semicolons, trims spaces and drops empty pieces. For example, "work;
    // mail,, x " gives "work", "mail" and "x". The <= test lets a final piece after the last
    // separator be examined too.
    void SplitTags(std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find_first_of(",;", start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view tag = text.substr(start, end - start);
            while (!tag.empty() && tag.front() == ' ')
                tag.remove_prefix(1);
            while (!tag.empty() && tag.back() == ' ')
                tag.remove_suffix(1);
            if (!tag.empty())
                m_entry->tags.emplace_back(tag);
            start = end + 1;
        }
    }

    void TakeString() {
        ForeignEntry& e = *m_entry;
        std::string* own = nullptr;
        if (m_key == "Title")
            own = &e.title;
        else if (m_key == "UserName")
            own = &e.userName;
        else if (m_key == "Password")
            own = &e.password;
        else if (m_key == "Notes")
            own = &e.notes;
        else if (m_key == "Hint Question")
            own = &e.hintQuestion;
        else if (m_key == "Hint Answer")
            own = &e.hintAnswer;
        else if (m_key == "Type")
            own = &e.type;
        // A known key replaces the entry's field after the old content is wiped. A duplicate key
        // keeps only its last value.
        if (own != nullptr) {
            WipeString(*own);
            std::swap(*own, m_value);
            return;
        }
        // KeePassXC keeps one-time code settings as "otp", older KeePass plug-ins a bare secret.
        std::string key = m_key == "otp" || m_key == "TOTP Seed" ? "TOTP" : m_key;
        // Other keys become extra fields in the order read. After the move, m_value is cleared for
        // the next pair.
        e.fields.emplace_back(std::move(key), std::move(m_value));
        m_value.clear();
    }

    void TakeCustomData() {
        // Only items carrying this program's prefix are read.
        if (!m_key.starts_with(kPrefix))
            return;
        const std::string_view name = std::string_view(m_key).substr(kPrefix.size());
        // End has already popped the Item, so Parent() here is the element holding the CustomData.
        if (InEntry() && Parent() == Tag::Entry) {
            if (name == "Icon")
                m_entry->icon = IconOf(m_value);
            return;
        }
        // Group items count only when directly on a kept group, outside any entry.
        if (InEntry() || m_groups.empty() || Parent() != Tag::Group)
            return;
        PasswordNode& r = m_tree.record(m_groups.back());
        // Tested before the names below, because for these keys name is "CustomField1" and so on.
        if (m_key.starts_with(kFieldPrefix)) {
            const std::string_view n = std::string_view(m_key).substr(kFieldPrefix.size());
            // "Quillock.CustomField3" fills index 2. Suffixes such as "5", "0" or "10" are
            // ignored.
            if (n.size() == 1 && n[0] >= '1' && n[0] <= '4') {
                r.customFields[static_cast<std::size_t>(n[0] - '1')] = m_value;
                m_tree.KeepNames(m_groups.back());
            }
        } else if (name == "Icon") {
            r.icon = IconOf(m_value);
        } else if (name == "UserName") {
            r.userName = m_value;
        } else if (name == "Password") {
            r.password = m_value;
        } else if (name == "HintQuestion") {
            r.hintQuestion = m_value;
        } else if (name == "HintAnswer") {
            r.hintAnswer = m_value;
        } else if (name == "Type") {
            r.type = m_value;
        }
    }

    // Takes one to four decimal digits, so the result is at most 9999. For example, "0042" gives
    // 42, while "", "-3" and "12345" give -1.
    static int IconOf(const std::string& text) {
        int icon = 0;
        if (text.empty() || text.size() > 4)
            return -1;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return -1;
            icon = icon * 10 + (c - '0');
        }
        return icon;
    }

    // Records each kind of data dropped, so the caller can report it.
    void Finish() {
        if (m_historyCount > 0)
            m_tree.NoteLoss("the earlier versions (history) of " + std::to_string(m_historyCount) +
                            " entries");
        if (m_attachmentCount > 0)
            m_tree.NoteLoss(std::to_string(m_attachmentCount) + " attachment(s)");
        if (m_recycleSkipped)
            m_tree.NoteLoss("the recycle bin and the entries in it");
    }

    const std::string& m_path;
    ForeignTree& m_tree;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_failure;  // what a handler threw, thrown again after XML_Parse
    std::string m_error;
    // The open elements from the root down. The last one is the element being read.
    std::vector<Tag> m_tags;
    // Tree ids of the kept groups now open, with the innermost last.
    std::vector<ForeignTree::GroupId> m_groups;
    std::unique_ptr<ForeignEntry> m_entry;
    // Zero unless inside a skipped subtree. Otherwise it is that subtree's open depth.
    std::size_t m_skipDepth = 0;
    bool m_capture = false;
    bool m_sawRoot = false;
    bool m_recycleSkipped = false;
    bool m_inHistory = false;
    // Set when the History being skipped holds an Entry directly.
    bool m_historyHeld = false;
    std::size_t m_historyCount = 0;
    std::size_t m_attachmentCount = 0;
    // The recycle bin's UUID text from Meta. It stays empty if none is given, and then no group
    // matches.
    std::string m_recycleBin;
    std::string m_text;
    std::string m_key;
    std::string m_value;
};

// ---- writing ----

// Appends code-page text as XML character data in UTF-8. Characters XML cannot carry (control
// characters other than tab, line feed and carriage return) are left out, and a byte the code
// page leaves undefined becomes U+FFFD; either makes `exact` false.
class XmlText {
  public:
    XmlText(const CodePage& codePage, std::string& out) : m_codePage(codePage), m_out(out) {}
    ~XmlText() { WipeString(m_utf8); }

    // Wipes the previous conversion first, since it may have held a secret.
    void Append(std::string_view bytes, bool& exact) {
        WipeString(m_utf8);
        m_codePage.AppendAsUtf8(m_utf8, bytes);
        // The UTF-8 bytes of U+FFFD, which the code page gives for an undefined byte.
        if (m_utf8.find("\xEF\xBF\xBD") != std::string::npos)
            exact = false;
        for (const char c : m_utf8) {
            switch (c) {
                case '&': m_out += "&amp;"; break;
                case '<': m_out += "&lt;"; break;
                case '>': m_out += "&gt;"; break;
                case '"': m_out += "&quot;"; break;
                // Written as a reference, because a literal CR would be turned into a line feed by
                // an XML reader's line-end handling.
                case '\r': m_out += "&#13;"; break;
                case '\t':
                case '\n': m_out += c; break;
                default:
                    // Bytes of multi-byte UTF-8 are 0x80 and up, so they are copied. Only
                    // single-byte controls other than tab, LF and CR are dropped.
                    if (static_cast<unsigned char>(c) < 0x20)
                        exact = false;
                    else
                        m_out += c;
            }
        }
    }

  private:
    const CodePage& m_codePage;
    std::string& m_out;
    std::string m_utf8;
};

// Notes as KeePass keeps them: LF line ends.
std::string WithoutCr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

class Writer {
  public:
    // m_text is built from m_out, so m_out must stay declared before it. Members are initialised
    // in declaration order.
    Writer(const CodePage& codePage, ExportOutput& output)
        : m_output(output), m_out(output.bytes.mutableStr()), m_text(codePage, m_out),
          m_codePage(codePage) {}

    void Write(const RecordTree& tree) {
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<KeePassFile>\n<Meta>\n<Generator>Quillock</Generator>\n</Meta>\n<Root>\n";
        // KeePass files have one root group: a file of several top-level records (which a
        // damaged file may be) gets one around them.
        const TreeNode* top = tree.Top();
        // A single top-level group becomes the root group. Two top-level records, or one item, get
        // a "Root" group around them.
        if (top->childCount() == 1 && top->firstChild()->kind() != NodeKind::Item) {
            WriteGroup(*top->firstChild());
        } else {
            m_out += "<Group>\n<Name>Root</Name>\n";
            // This wrapping group has no record of its own, so its items get an empty key array.
            WriteEntries(*top, {});
            // Writes the wrapping group's </Group> when its frame is popped.
            WriteSubgroups(*top);
        }
        m_out += "</Root>\n</KeePassFile>\n";
    }

  private:
    void Text(std::string_view bytes, bool& exact) { m_text.Append(bytes, exact); }

    void Element(std::string_view name, std::string_view bytes, bool& exact) {
        m_out += '<';
        m_out += name;
        m_out += '>';
        Text(bytes, exact);
        m_out += "</";
        m_out += name;
        m_out += ">\n";
    }

    void DataItem(std::string_view key, std::string_view bytes, bool& exact) {
        m_out += "<Item><Key>";
        m_out += key;
        m_out += "</Key><Value>";
        Text(bytes, exact);
        m_out += "</Value></Item>\n";
    }

    // The key goes through Text because custom field keys come from record text in the code page.
    // protect marks the password and hint answer.
    void String(std::string_view key, std::string_view bytes, bool& exact,
                bool protect = false) {
        m_out += "<String><Key>";
        Text(key, exact);
        m_out += protect ? "</Key><Value ProtectInMemory=\"True\">" : "</Key><Value>";
        Text(bytes, exact);
        m_out += "</Value></String>\n";
    }

    // Builds the titles from just below the top down to this node, e.g. "/Mail/Work", as the
    // note's heading.
    void Changed(const TreeNode& node) {
        std::string path;
        for (const TreeNode* n = &node; n != nullptr && !n->isTop(); n = n->parent())
            path.insert(0, "/" + m_codePage.ToUtf8(n->record().title));
        m_output.changed.push_back(path +
                                   ": holds characters that KeePass 2 XML cannot carry, left out");
    }

    // Writes a group's opening, its fields and its entries; its subgroups and its closing
    // follow from Write's walk.
    std::array<std::string, 4> OpenGroup(const TreeNode& node) {
        const PasswordNode& r = node.record();
        bool exact = true;
        m_out += "<Group>\n";
        Element("Name", r.title, exact);
        const std::string notes = WithoutCr(r.notes);
        Element("Notes", notes, exact);
        m_out += "<CustomData>\n";
        // All four custom fields are always written, even empty, as is the icon. The other group
        // fields are written only when set.
        for (std::size_t i = 0; i < r.customFields.size(); ++i)
            DataItem(std::string(kFieldPrefix) + std::to_string(i + 1), r.customFields[i], exact);
        DataItem("Quillock.Icon", std::to_string(r.icon), exact);
        const std::pair<const char*, const std::string*> extras[] = {
            {"Quillock.UserName", &r.userName},         {"Quillock.Password", &r.password},
            {"Quillock.HintQuestion", &r.hintQuestion}, {"Quillock.HintAnswer", &r.hintAnswer},
            {"Quillock.Type", &r.type}};
        for (const auto& [key, value] : extras)
            if (!value->empty())
                DataItem(key, *value, exact);
        m_out += "</CustomData>\n";
        if (!exact)
            Changed(node);
        // The group's four custom field values give the String keys under which its items' custom
        // fields are written.
        std::array<std::string, 4> keys = ForeignTree::CustomFieldKeys(r.customFields);
        WriteEntries(node, keys);
        return keys;
    }

    // The groups below `top` (itself written already), walked with a stack of their own so that
    // a damaged file nesting records very deep is written like any other, down to the depth an
    // import takes back.
    void WriteSubgroups(const TreeNode& top) {
        struct Frame {
            const TreeNode* group;
            std::size_t next;
        };
        std::vector<Frame> stack{{&top, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            std::size_t i = frame.next;
            // Items are skipped here because OpenGroup already wrote them.
            while (i < frame.group->childCount() && frame.group->child(i)->kind() == NodeKind::Item)
                ++i;
            // Every child has been handled, so the group is closed. The first frame closes the
            // group its caller opened.
            if (i == frame.group->childCount()) {
                m_out += "</Group>\n";
                stack.pop_back();
                continue;
            }
            // Advanced before push_back, which may reallocate the stack and leave frame dangling.
            frame.next = i + 1;
            const TreeNode& child = *frame.group->child(i);
            // The stack size counts the open groups. A child at the limit is reported and left out
            // with all below it, and its later siblings are still written.
            if (stack.size() >= ForeignTree::kMaxDepth) {
                m_output.changed.push_back(m_codePage.ToUtf8(child.record().title) +
                                           ": lies deeper than " +
                                           std::to_string(ForeignTree::kMaxDepth) +
                                           " levels; left out with everything below it");
                continue;
            }
            OpenGroup(child);
            stack.push_back({&child, 0});
        }
    }

    void WriteGroup(const TreeNode& node) {
        OpenGroup(node);
        WriteSubgroups(node);
    }

    void WriteEntries(const TreeNode& node, const std::array<std::string, 4>& keys) {
        // KeePass keeps a group's entries before its subgroups.
        for (std::size_t i = 0; i < node.childCount(); ++i)
            if (node.child(i)->kind() == NodeKind::Item)
                WriteEntry(*node.child(i), keys);
    }

    void WriteEntry(const TreeNode& node, const std::array<std::string, 4>& keys) {
        const PasswordNode& r = node.record();
        bool exact = true;
        m_out += "<Entry>\n";
        // Title, user name, password and notes are always written. The fields below are written
        // only when set.
        String("Title", r.title, exact);
        String("UserName", r.userName, exact);
        String("Password", r.password, exact, true);
        std::string notes = WithoutCr(r.notes);
        String("Notes", notes, exact);
        // The copy may hold secret notes, so it is wiped once written.
        WipeString(notes);
        if (!r.hintQuestion.empty())
            String("Hint Question", r.hintQuestion, exact);
        if (!r.hintAnswer.empty())
            String("Hint Answer", r.hintAnswer, exact, true);
        if (!r.type.empty())
            String("Type", r.type, exact);
        // Custom field i is written under keys[i], and only when it is not empty.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!r.customFields[i].empty())
                String(keys[i], r.customFields[i], exact);
        m_out += "<CustomData>\n";
        DataItem("Quillock.Icon", std::to_string(r.icon), exact);
        m_out += "</CustomData>\n";
        // A damaged file may hold records below an item; KeePass entries hold none.
        if (node.hasChildren()) {
            m_output.changed.push_back(
                m_codePage.ToUtf8(r.title) + ": the records below this item are left out");
        }
        m_out += "</Entry>\n";
        if (!exact)
            Changed(node);
    }

    ExportOutput& m_output;
    std::string& m_out;
    XmlText m_text;
    const CodePage& m_codePage;
};

}  // namespace

bool KeePassXml::Detect(std::string_view bytes) noexcept {
    // Skips a UTF-8 byte order mark.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Past the declaration, comments and blanks, the root element's name.
    std::size_t pos = 0;
    // Examines at most 16 markup openings. Each "<?" or "<!" is skipped up to its next '>'.
    for (int guard = 0; guard < 16 && pos < bytes.size(); ++guard) {
        pos = bytes.find('<', pos);
        if (pos == std::string_view::npos || pos + 1 >= bytes.size())
            return false;
        if (bytes[pos + 1] == '?' || bytes[pos + 1] == '!') {
            pos = bytes.find('>', pos);
            if (pos == std::string_view::npos)
                return false;
            continue;
        }
        // The first other element decides. For example, "<?xml ...?><!-- x --><KeePassFile>" is
        // detected.
        return bytes.substr(pos + 1).starts_with("KeePassFile");
    }
    return false;
}

void KeePassXml::Read(std::string_view bytes, const std::string& path, ForeignTree& tree) {
    // A temporary Reader, so its buffers are wiped as soon as Run returns or throws.
    Reader(path, tree).Run(bytes);
}

ExportOutput KeePassXml::Write(const RecordTree& tree, const CodePage& codePage) {
    ExportOutput output;
    // Gathers the XML bytes and the notes on what was left out into one ExportOutput.
    Writer(codePage, output).Write(tree);
    return output;
}

}  // namespace quillock
