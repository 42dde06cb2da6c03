// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FormatTable.h"

#include "store/BitwardenJson.h"
#include "store/CsvTable.h"
#include "store/JsonWriter.h"
#include "store/KeePassXml.h"
#include "store/PasswordFileReader.h"
#include "store/PeerCsv.h"
#include "store/QuillockCsv.h"
#include "store/SealedFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

constexpr std::string_view kKdbxMagic{"\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5", 8};
constexpr std::string_view kZipMagic{"PK\x03\x04", 4};

// Gives PeerCsv::Read the reader signature of the table, one instance per layout, so each CSV
// layout has an entry of its own.
template <PeerCsv::Layout layout>
void ReadPeerCsv(std::string_view bytes, const std::string& path, ForeignTree& tree) {
    PeerCsv::Read(layout, bytes, path, tree);
}

// The file settings play no part in this writer; only the records and the code page do.
ExportOutput WriteKeePassXml(const RecordTree& tree, const FileSettings&, const CodePage& codePage) {
    return KeePassXml::Write(tree, codePage);
}

// As for KeePass XML, the file settings are not used.
ExportOutput WriteCsv(const RecordTree& tree, const FileSettings&, const CodePage& codePage) {
    return QuillockCsv::Write(tree, codePage, false);
}

// Unlike the other writers, JSON takes the file settings; it writes straight into the output's
// byte buffer.
ExportOutput WriteJson(const RecordTree& tree, const FileSettings& settings, const CodePage& codePage) {
    ExportOutput output;
    JsonWriter(codePage, output.bytes.mutableStr()).Write(tree, settings);
    return output;
}

// A byte-order mark says nothing about the format.
std::string_view WithoutBom(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

bool IsLegacyPasswordFile(std::string_view bytes) {
    // A legacy file starts with its record count, a little-endian int whose high byte is 0 for
    // any file the program can hold; text has no NUL there.
    if (bytes.size() < 8 || bytes[3] != '\0')
        return false;
    // A header that reads without a StoreError marks the file as legacy; its settings are wiped at
    // once, since only the verdict is wanted. Exceptions other than StoreError are not caught
    // here.
    try {
        PasswordFileReader reader(bytes, "", FieldCipher::Default());
        FileSettings settings = reader.ReadHeader();
        WipeSecrets(settings);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

}  // namespace

// Builds a dialog filter such as "Comma Separated Lines (*.csv *.txt)", the extensions separated
// by single spaces.
std::string InterchangeFormat::FileFilter() const {
    std::string filter(name);
    filter += " (";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0)
            filter += ' ';
        filter += "*.";
        filter += extensions[i];
    }
    return filter + ")";
}

const std::vector<InterchangeFormat>& FormatTable::All() {
    using Kind = InterchangeFormat::Kind;
    // Built once, on first use. A null reader means the format does not import through
    // ForeignTree, a null writer that it does not export; the last column is the separator that
    // own-lines formats pass to ImportDelimitedText.
    static const std::vector<InterchangeFormat> formats{
        {"quillock", "Quillock Files", {"qlk", "pwd"}, Kind::PasswordFile, nullptr, nullptr, ""},
        {"keepass-xml", "KeePass 2 XML", {"xml"}, Kind::Foreign, &KeePassXml::Read, &WriteKeePassXml, ""},
        {"keepassxc-csv", "KeePassXC CSV", {"csv"}, Kind::Foreign, &ReadPeerCsv<PeerCsv::Layout::KeePassXc>, nullptr, ""},
        {"bitwarden-json", "Bitwarden JSON", {"json"}, Kind::Foreign, &BitwardenJson::Read, nullptr, ""},
        {"bitwarden-csv", "Bitwarden CSV", {"csv"}, Kind::Foreign, &ReadPeerCsv<PeerCsv::Layout::Bitwarden>, nullptr, ""},
        {"chrome-csv", "Chrome CSV", {"csv"}, Kind::Foreign, &ReadPeerCsv<PeerCsv::Layout::Chrome>, nullptr, ""},
        {"1password-csv", "1Password CSV", {"csv"}, Kind::Foreign, &ReadPeerCsv<PeerCsv::Layout::OnePassword>, nullptr, ""},
        {"csv", "Quillock CSV", {"csv"}, Kind::Foreign, &QuillockCsv::Read, &WriteCsv, ""},
        {"json", "Quillock JSON", {"json"}, Kind::Foreign, nullptr, &WriteJson, ""},
        {"xlsx", "Excel Workbook", {"xlsx"}, Kind::Workbook, nullptr, nullptr, ""},
        {"comma", "Comma Separated Lines", {"csv", "txt"}, Kind::OwnLines, nullptr, nullptr, ","},
        {"tab", "Tab Separated Lines", {"tsv", "txt"}, Kind::OwnLines, nullptr, nullptr, "\t"},
    };
    return formats;
}

// A linear scan; the ids in the table are distinct, so the first match is the only one.
const InterchangeFormat* FormatTable::Find(std::string_view id) {
    for (const InterchangeFormat& format : All())
        if (format.id == id)
            return &format;
    return nullptr;
}

// The order matters: binary signatures come first (a sealed file, a KeePass database, a legacy
// file, a zip archive), then text checks on the content without its byte-order mark, this
// program's CSV header before the other managers' layouts, and own lines as the fallback that
// always returns a format.
const InterchangeFormat& FormatTable::Detect(std::string_view bytes, const std::string& path) {
    if (SealedFile::IsSealed(bytes))
        return *Find("quillock");
    if (bytes.starts_with(kKdbxMagic))
        throw StoreError(StoreError::Code::BadFormat, path, std::string(kKdbxMessage));
    if (IsLegacyPasswordFile(bytes))
        return *Find("quillock");
    if (bytes.starts_with(kZipMagic))
        throw StoreError(StoreError::Code::BadFormat, path,
                         "this is a zip archive (as 1Password's .1pux and Bitwarden's export with "
                         "attachments are). Export the passwords as CSV, JSON or KeePass 2 XML and "
                         "import that file");
    // Only detection skips the byte-order mark; the reader later gets the bytes as they came.
    const std::string_view text = WithoutBom(bytes);
    if (KeePassXml::Detect(text))
        return *Find("keepass-xml");
    if (BitwardenJson::Detect(text))
        return *Find("bitwarden-json");
    const std::vector<std::string> header = CsvTable::HeaderOf(text);
    // This program's own CSV header is tried first, so a header it knows is never taken for
    // another manager's layout.
    if (QuillockCsv::IsHeader(header))
        return *Find("csv");
    if (const auto layout = PeerCsv::LayoutOf(header)) {
        switch (*layout) {
            case PeerCsv::Layout::KeePassXc: return *Find("keepassxc-csv");
            case PeerCsv::Layout::Bitwarden: return *Find("bitwarden-csv");
            case PeerCsv::Layout::Chrome: return *Find("chrome-csv");
            case PeerCsv::Layout::OnePassword: return *Find("1password-csv");
        }
    }
    // Without a newline the whole text is the first line. Example: "title\tuser" gives tab, while
    // "title\tuser,x" and an empty file give comma.
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    const bool tabs = firstLine.find('\t') != std::string_view::npos &&
                      firstLine.find(',') == std::string_view::npos;
    return *Find(tabs ? "tab" : "comma");
}

// Skips the formats that cannot go the asked direction and joins the rest with ", " in table
// order.
std::string FormatTable::Ids(bool importing) {
    std::string ids;
    for (const InterchangeFormat& format : All()) {
        if (importing ? !format.CanImport() : !format.CanExport())
            continue;
        if (!ids.empty())
            ids += ", ";
        ids += format.id;
    }
    return ids;
}

}  // namespace quillock
