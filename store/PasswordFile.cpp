// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PasswordFile.h"

#include <functional>
#include <vector>

#include "store/ArchiveWriter.h"
#include "store/AtomicFile.h"
#include "store/PasswordFileReader.h"
#include "store/Secrets.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

std::size_t FieldSize(std::string_view text) {
    const std::size_t hex = FieldCipher::HexLength(text.size());
    return ArchiveWriter::PrefixSize(hex) + hex;
}

std::size_t HeaderSize(const FileSettings& s) {
    std::size_t size = 4 + FieldSize(s.signature) + 4 + FieldSize(s.masterPassword) +
                       FieldSize(s.hintQuestion) + FieldSize(s.hintAnswer) + 3 * 4;
    for (const auto& name : s.customFieldNames)
        size += FieldSize(name);
    return size;
}

std::size_t RecordSize(const PasswordNode& r) {
    std::size_t size = 4 * 4 + FieldSize(r.title) + FieldSize(r.userName) + FieldSize(r.password) +
                       FieldSize(r.hintQuestion) + FieldSize(r.hintAnswer) + FieldSize(r.type) +
                       FieldSize(r.notes);
    for (const auto& field : r.customFields)
        size += FieldSize(field);
    return size;
}

// Makes the bytes of a file. Without a sink they gather in archive().bytes(); with one, they are
// handed to it in pieces of about kPieceSize as the records are written, so a save never holds
// the whole file and the disk can take the first pieces while the rest is enciphered.
class PasswordFileWriter {
  public:
    using Sink = std::function<void(std::string_view piece)>;
    static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

    explicit PasswordFileWriter(const FieldCipher& cipher, Sink sink = {})
        : m_cipher(cipher), m_sink(std::move(sink)) {
        if (m_sink)
            m_out.Reserve(kPieceSize + kPieceSize / 8);
    }

    void WriteField(std::string_view text) {
        m_out.WriteStringLength(FieldCipher::HexLength(text.size()));
        m_cipher.EncryptAppend(text, m_out.bytes());
    }

    void WriteHeader(std::uint32_t count, const FileSettings& s) {
        m_out.WriteWord(count);
        WriteField(s.signature);
        m_out.WriteWord(s.version);
        WriteField(s.masterPassword);
        WriteField(s.hintQuestion);
        WriteField(s.hintAnswer);
        for (const auto& name : s.customFieldNames)
            WriteField(name);
        m_out.WriteWord(s.rootColour);
        m_out.WriteWord(s.categoryColour);
        m_out.WriteWord(s.itemColour);
    }

    // The record's eleven texts are enciphered together, then written in file order around the
    // numbers.
    void WriteRecord(std::int32_t group, std::int32_t parentGroup, const PasswordNode& r) {
        m_texts.Clear();
        for (const std::string* text : {&r.title, &r.userName, &r.password, &r.hintQuestion,
                                        &r.hintAnswer, &r.type, &r.notes})
            m_texts.Add(*text);
        for (const auto& field : r.customFields)
            m_texts.Add(field);
        m_texts.Encipher(m_cipher);

        m_out.WriteInt(group);
        m_out.WriteInt(parentGroup);
        WriteTexts(0, 7);
        m_out.WriteInt(r.icon);
        m_out.WriteInt(static_cast<std::int32_t>(r.kind));
        WriteTexts(7, 11);
        if (m_sink && m_out.bytes().size() >= kPieceSize)
            Flush();
    }

    // The records in pre-order. The top-level chain is group 0 under parent group -1; each time
    // the walk descends into a node's children they get the next number of a counter that starts
    // at 1, under the parent group of the node's own group.
    void WriteTree(const RecordTree& tree) {
        struct Chain {
            const TreeNode* parent;
            std::size_t next;
            std::int32_t group;
            std::int32_t parentGroup;
        };
        std::int32_t counter = 1;
        std::vector<Chain> stack{{tree.Top(), 0, 0, -1}};
        while (!stack.empty()) {
            Chain& chain = stack.back();
            if (chain.next == chain.parent->childCount()) {
                stack.pop_back();
                continue;
            }
            const TreeNode* node = chain.parent->child(chain.next++);
            WriteRecord(chain.group, chain.parentGroup, node->record());
            if (node->hasChildren()) {
                const std::int32_t group = chain.group;
                stack.push_back({node, 0, counter++, group});
            }
        }
    }

    // Hands the bytes made so far to the sink, and wipes them: the hex of the texts is as good
    // as the texts to anyone who knows the key.
    void Flush() {
        m_sink(m_out.bytes());
        WipeBytes(m_out.bytes().data(), m_out.bytes().size());
        m_out.bytes().clear();
    }

    ArchiveWriter& archive() { return m_out; }

  private:
    void WriteTexts(std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t length = m_texts.HexLength(i);
            m_out.WriteStringLength(length);
            m_texts.WriteHex(i, m_out.Extend(length));
        }
    }

    const FieldCipher& m_cipher;
    Sink m_sink;
    ArchiveWriter m_out;
    EncryptBatch m_texts;
};

}  // namespace

namespace {

// How many bytes SerializePasswordFile makes of `tree` with `settings`.
std::size_t SerializedSize(const RecordTree& tree, const FileSettings& settings) {
    std::size_t size = HeaderSize(settings);
    tree.ForEachPreOrder([&](const TreeNode& n, std::size_t) { size += RecordSize(n.record()); });
    return size;
}

}  // namespace

std::string SerializePasswordFile(const RecordTree& tree, const FileSettings& settings,
                                  const FieldCipher& cipher) {
    PasswordFileWriter writer(cipher);
    writer.archive().Reserve(SerializedSize(tree, settings));
    writer.WriteHeader(static_cast<std::uint32_t>(tree.Count()), settings);
    writer.WriteTree(tree);
    return std::move(writer.archive().bytes());
}

namespace {

FileIdentity WriteTree(const std::string& path, const RecordTree& tree,
                       const FileSettings& settings, const FieldCipher& cipher,
                       AtomicFileWriter::Mode mode, const WriteOptions& options = {}) {
    // A save killed before its rename left its temporary file; the caller holds the lock, so no
    // other save of this file is under way, and whatever such files are there are leftovers (a
    // legacy one is readable with the key every copy of the program holds).
    if (mode == AtomicFileWriter::Mode::Replace)
        AtomicFileWriter::RemoveStaleTemporaries(path);
    AtomicFileWriter file(path, mode);
    const auto toFile = [&file](std::string_view piece) { file.Write(piece); };
    if (options.sealed) {
        // The legacy bytes are sealed as they are made: the file key is new at each save. A
        // secret whose key is kept keeps its salt; a changed password or hint is derived and
        // wrapped afresh.
        SealedFile::Writer sealer(toFile, SerializedSize(tree, settings), settings.masterPassword,
                                  settings.hintQuestion, settings.hintAnswer, options.params, {},
                                  options.keys, tree.Count());
        PasswordFileWriter writer(cipher,
                                  [&sealer](std::string_view piece) { sealer.Write(piece); });
        writer.WriteHeader(static_cast<std::uint32_t>(tree.Count()), settings);
        writer.WriteTree(tree);
        writer.Flush();
        // The stamps follow in the order the records were written: pre-order.
        tree.ForEachPreOrder(
            [&sealer](const TreeNode& node, std::size_t) { sealer.WriteStamp(node.stamp()); });
        sealer.Finish();
        return file.Commit();
    }
    PasswordFileWriter writer(cipher, toFile);
    writer.WriteHeader(static_cast<std::uint32_t>(tree.Count()), settings);
    writer.WriteTree(tree);
    writer.Flush();
    return file.Commit();
}

}  // namespace

FileIdentity WritePasswordFile(const std::string& path, const RecordTree& tree,
                               const FileSettings& settings, const FieldCipher& cipher) {
    return WriteTree(path, tree, settings, cipher, AtomicFileWriter::Mode::Replace);
}

FileIdentity WriteNewPasswordFile(const std::string& path, const RecordTree& tree,
                                  const FileSettings& settings, const FieldCipher& cipher) {
    return WriteTree(path, tree, settings, cipher, AtomicFileWriter::Mode::CreateNew);
}

FileIdentity WritePasswordFile(const std::string& path, const RecordTree& tree,
                               const FileSettings& settings, const WriteOptions& options,
                               const FieldCipher& cipher) {
    return WriteTree(path, tree, settings, cipher, AtomicFileWriter::Mode::Replace, options);
}

FileIdentity WriteNewPasswordFile(const std::string& path, const RecordTree& tree,
                                  const FileSettings& settings, const WriteOptions& options,
                                  const FieldCipher& cipher) {
    return WriteTree(path, tree, settings, cipher, AtomicFileWriter::Mode::CreateNew, options);
}

void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer, const WriteOptions& options,
                        const FieldCipher& cipher) {
    if (!options.sealed) {
        CreatePasswordFile(path, settings, password, question, answer, cipher);
        return;
    }
    FileSettings fresh = FileSettings::NewFile(password, question, answer);
    SecretString legacy(SerializePasswordFile(RecordTree{}, fresh, cipher));
    WriteFileAtomically(path, SealedFile::Seal(legacy.view(), password, question, answer,
                                               options.params, {}, options.keys));
    settings = std::move(fresh);
}

void CreatePasswordFile(const std::string& path, FileSettings& settings,
                        const std::string& password, const std::string& question,
                        const std::string& answer, const FieldCipher& cipher) {
    FileSettings fresh = FileSettings::NewFile(password, question, answer);
    PasswordFileWriter writer(cipher);
    writer.WriteHeader(0, fresh);
    WriteFileAtomically(path, writer.archive().bytes());
    WipeString(writer.archive().bytes());
    settings = std::move(fresh);
}

namespace {

// What a read found damaged, and what it kept, in sentences for the user.
std::vector<std::string> DescribeDamage(const PasswordFileReader& reader,
                                        const PasswordFileReader::Placement& placement) {
    std::vector<std::string> damage;
    const PasswordFileReader::HeaderDamage& header = reader.headerDamage();
    const std::string found = std::to_string(placement.uncounted);
    if (header.negativeCount) {
        damage.push_back("the header gives a negative record count (" +
                         std::to_string(reader.RecordCount()) + "); the " + found +
                         " record(s) found in the file were read");
    } else if (placement.uncounted > 0) {
        damage.push_back("the header counts " + std::to_string(reader.RecordCount()) +
                         " record(s), but " + found +
                         " more followed them; they were read as well");
    }
    if (placement.trailingBytes > 0) {
        damage.push_back(std::to_string(placement.trailingBytes) +
                         " byte(s) at the end do not make a whole record and were left out");
    }
    if (header.masterPassword) {
        damage.push_back(
            "the master password is not valid hex and was read as empty, so the file opened "
            "without one");
    }
    const std::size_t invalid =
        header.invalidFields - (header.masterPassword ? 1 : 0) + placement.invalidFields;
    if (invalid > 0) {
        damage.push_back(std::to_string(invalid) +
                         " text(s) are not valid hex and were read as empty");
    }
    return damage;
}

// Turns the code-page texts of an older sealed file into the UTF-8 that sealed files hold now.
// A byte the code page leaves undefined cannot be carried over; it becomes U+FFFD, and the read
// counts as damaged, so that the file is not saved over without the user's say.
void ToUtf8Texts(RecordTree& read, FileSettings& settings, const CodePage& codePage,
                 std::vector<std::string>& damage) {
    std::size_t undefined = 0;
    const auto convert = [&](std::string& text) {
        if (codePage.FirstUndefined(text))
            ++undefined;
        text = codePage.ToUtf8(text);
    };
    for (std::string* text : {&settings.signature, &settings.masterPassword, &settings.hintQuestion,
                              &settings.hintAnswer})
        convert(*text);
    for (std::string& name : settings.customFieldNames)
        convert(name);
    std::vector<TreeNode*> nodes;
    read.ForEachPreOrder(
        [&](const TreeNode& node, std::size_t) { nodes.push_back(const_cast<TreeNode*>(&node)); });
    for (TreeNode* node : nodes) {
        PasswordNode record = node->record();
        for (std::string* text :
             {&record.title, &record.userName, &record.password, &record.hintQuestion,
              &record.hintAnswer, &record.type, &record.notes})
            convert(*text);
        for (std::string& field : record.customFields)
            convert(field);
        read.SetRecord(node, std::move(record));
    }
    if (undefined > 0) {
        damage.push_back(std::to_string(undefined) + " text(s) hold bytes that code page " +
                         codePage.name() + " does not define; they read as U+FFFD");
    }
}

// The one reader of the legacy bytes, for both kinds of file.
// Called on the records and settings read, before they take the place of the old ones; it may
// add sentences to the damage found.
using ReadAdjustment =
    std::function<void(RecordTree& read, FileSettings& settings, std::vector<std::string>& damage)>;

ReadResult ParseLegacy(std::string_view bytes, const std::string& path, RecordTree& tree,
                       FileSettings& settings, const PasswordPrompt& prompt,
                       const FieldCipher& cipher, const ReadAdjustment& adjust = {}) {
    RecordTree emptied;
    FileSettings before = settings;
    // The copy kept for a failed read holds a master password too.
    struct WipeOnExit {
        FileSettings& s;
        ~WipeOnExit() { WipeSecrets(s); }
    } wipeBefore{before};
    try {
        PasswordFileReader reader(bytes, path, cipher);
        settings = reader.ReadHeader();
        if (prompt && !prompt(settings)) {
            tree.ReplaceWith(emptied);
            ReadResult cancelled;
            cancelled.status = ReadStatus::Cancelled;
            return cancelled;
        }
        RecordTree loaded;
        const PasswordFileReader::Placement placement = reader.ReadRecords(loaded);
        ReadResult result;
        result.damage = DescribeDamage(reader, placement);
        if (adjust)
            adjust(loaded, settings, result.damage);
        tree.ReplaceWith(loaded);
        result.misplacedRecords = placement.misplaced;
        result.tooDeepRecords = placement.tooDeep;
        return result;
    } catch (const StoreError&) {
        settings = before;
        tree.ReplaceWith(emptied);
        throw;
    }
}

}  // namespace

ReadResult ParsePasswordFile(std::string_view bytes, const std::string& path, RecordTree& tree,
                             FileSettings& settings, const PasswordPrompt& prompt,
                             const FieldCipher& cipher) {
    return ParsePasswordFile(bytes, path, tree, settings, prompt, SealedPasswordPrompt{}, cipher,
                             nullptr);
}

std::optional<SecretString> UnlockSealedBytes(std::string_view bytes, const std::string& path,
                                              const SealedPasswordPrompt& sealedPrompt,
                                              bool* byHintAnswer, SealParams* params,
                                              SealKeyCache* keys, SealedFile::Opened* details,
                                              const CodePage& codePage) {
    SealedFile::Header header;
    switch (SealedFile::ReadHeader(bytes, header)) {
        case SealedFile::Status::Opened:
            break;
        case SealedFile::Status::NewerVersion:
            throw StoreError(StoreError::Code::NewerVersion, path,
                             "version " + std::to_string(header.version));
        default:
            throw StoreError(StoreError::Code::Damaged, path, header.problem);
    }
    if (!sealedPrompt)
        throw StoreError(StoreError::Code::Sealed, path, "");
    SealedPromptState state;
    // The prompt works in UTF-8; an older file's question is in the settings' code page.
    state.file.hintQuestion =
        header.utf8Text ? header.hintQuestion : codePage.ToUtf8(header.hintQuestion);
    state.hintRecoveryOffered = header.hasHintAnswer;
    for (;;) {
        std::optional<SealedEntry> entry = sealedPrompt(state);
        if (!entry)
            return std::nullopt;
        // An older file's keys came from the secret in the settings' code page; a secret that
        // does not fit it cannot have been used for one, and is tried as typed.
        if (!header.utf8Text) {
            if (std::optional<std::string> bytes = codePage.FromUtf8(entry->secret.view()))
                entry->secret = SecretString(std::move(*bytes));
        }
        SealedFile::Opened opened = SealedFile::Open(
            bytes, entry->secret.view(),
            entry->hintAnswer ? SealedFile::Secret::HintAnswer : SealedFile::Secret::Password,
            keys);
        switch (opened.status) {
            case SealedFile::Status::Opened:
                if (byHintAnswer != nullptr)
                    *byHintAnswer = entry->hintAnswer;
                if (params != nullptr)
                    *params = header.params;
                if (details != nullptr) {
                    details->status = opened.status;
                    details->version = opened.version;
                    details->utf8Text = opened.utf8Text;
                    details->stamps = std::move(opened.stamps);
                }
                return std::move(opened.legacy);
            case SealedFile::Status::WrongSecret:
            case SealedFile::Status::NoHintAnswer:
                ++state.failedAttempts;
                state.lastWasHintAnswer = entry->hintAnswer;
                break;
            case SealedFile::Status::NewerVersion:
                throw StoreError(StoreError::Code::NewerVersion, path,
                                 "version " + std::to_string(opened.version));
            case SealedFile::Status::Damaged:
                throw StoreError(StoreError::Code::Damaged, path, "");
        }
    }
}

ReadResult ParsePasswordFile(std::string_view bytes, const std::string& path, RecordTree& tree,
                             FileSettings& settings, const PasswordPrompt& prompt,
                             const SealedPasswordPrompt& sealedPrompt, const FieldCipher& cipher,
                             SealKeyCache* keys, const CodePage& codePage) {
    if (!SealedFile::IsSealed(bytes))
        return ParseLegacy(bytes, path, tree, settings, prompt, cipher);
    ReadResult result;
    result.format.sealed = true;
    std::optional<SecretString> legacy;
    SealedFile::Opened details;
    try {
        legacy = UnlockSealedBytes(bytes, path, sealedPrompt, &result.openedWithHintAnswer,
                                   &result.format.params, keys, &details, codePage);
    } catch (...) {
        RecordTree emptied;
        tree.ReplaceWith(emptied);
        throw;
    }
    if (!legacy) {
        RecordTree emptied;
        tree.ReplaceWith(emptied);
        result.status = ReadStatus::Cancelled;
        return result;
    }
    // The secret was checked by the unlocking; the legacy reader need not ask again. Sealed
    // bytes inside a sealed file are not a password file.
    if (SealedFile::IsSealed(legacy->view())) {
        RecordTree emptied;
        tree.ReplaceWith(emptied);
        throw StoreError(StoreError::Code::Damaged, path, "");
    }
    const ReadAdjustment adjust = [&](RecordTree& read, FileSettings& readSettings,
                                      std::vector<std::string>& damage) {
        if (!details.utf8Text)
            ToUtf8Texts(read, readSettings, codePage, damage);
        if (!details.stamps)
            return;
        if (details.stamps->size() != read.Count()) {
            throw StoreError(StoreError::Code::Damaged, path,
                             "it holds " + std::to_string(details.stamps->size()) +
                                 " record stamp(s) for " + std::to_string(read.Count()) +
                                 " record(s)");
        }
        std::size_t next = 0;
        read.ForEachPreOrder([&](const TreeNode& node, std::size_t) {
            RecordTree::SetStamp(const_cast<TreeNode&>(node), (*details.stamps)[next++]);
        });
    };
    const ReadResult inner = ParseLegacy(legacy->view(), path, tree, settings, {}, cipher, adjust);
    result.misplacedRecords = inner.misplacedRecords;
    result.tooDeepRecords = inner.tooDeepRecords;
    result.damage = inner.damage;
    return result;
}

ReadResult ReadPasswordFile(const std::string& path, RecordTree& tree, FileSettings& settings,
                            const PasswordPrompt& prompt, const FieldCipher& cipher) {
    return ReadPasswordFile(path, tree, settings, prompt, SealedPasswordPrompt{}, cipher);
}

ReadResult ReadPasswordFile(const std::string& path, RecordTree& tree, FileSettings& settings,
                            const PasswordPrompt& prompt, const SealedPasswordPrompt& sealedPrompt,
                            const FieldCipher& cipher, SealKeyCache* keys,
                            const CodePage& codePage) {
    const FileContents bytes = [&] {
        try {
            return ReadFileContents(path);
        } catch (const StoreError&) {
            RecordTree emptied;
            tree.ReplaceWith(emptied);
            throw;
        }
    }();
    ReadResult result = ParsePasswordFile(bytes.view(), path, tree, settings, prompt, sealedPrompt,
                                          cipher, keys, codePage);
    result.identity = bytes.identity();
    return result;
}

}  // namespace quillock
