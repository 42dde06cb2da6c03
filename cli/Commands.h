// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/ArgumentParser.h"
#include "cli/CliError.h"
#include "cli/LoadedFile.h"
#include "cli/OutputBuffer.h"
#include "cli/PasswordInput.h"
#include "cli/TextCodec.h"
#include "store/FieldCipher.h"
#include "store/InterchangeFormat.h"
#include "store/PasswordGenerator.h"

namespace quillock {
struct FormatImportSource;
}

namespace quillock::cli {

// The work of each quillock-cli command, on arguments already parsed against its CommandSyntax.
// Files are read and written with `cipher`, and their texts converted with `codec`. Output goes
// to `out`, warnings to `err`; failures are thrown as CliError or StoreError. Each command checks
// its arguments, paths included, before it asks for any password, and changes a file only once
// everything it needs has worked. The verbs are defined in cli/commands/, a file a verb or a
// group of verbs.
class Commands {
  public:
    // The title of the root record of a new file, as the program has always named it.
    static constexpr const char* kNewRootTitle = "Add Categories and Passwords...";
    // Icons are indices into the program's strip of 82 pictures.
    static constexpr int kIconCount = 82;
    // `ls -R` indents two spaces a level down to this level; deeper lines keep that indent and
    // start with their level, so that the listing of any tree grows only with the tree.
    static constexpr std::size_t kIndentedLevels = 21;

    // `generate` makes at most this many passwords in one run.
    static constexpr int kMaxGenerateCount = 100'000;

    Commands(PasswordInput& passwords, const TextCodec& codec, const FieldCipher& cipher,
             OutputBuffer& out, std::FILE* err)
        : m_passwords(passwords), m_codec(codec), m_cipher(cipher), m_out(out), m_err(err) {}

    void Create(const ParsedArguments& args);
    void List(const ParsedArguments& args);
    void Show(const ParsedArguments& args);
    void Add(const ParsedArguments& args);
    void Edit(const ParsedArguments& args);
    void Remove(const ParsedArguments& args);
    void Move(const ParsedArguments& args);
    void Import(const ParsedArguments& args);
    void Export(const ParsedArguments& args);
    void Find(const ParsedArguments& args);
    void Seal(const ParsedArguments& args);
    void Unseal(const ParsedArguments& args);
    void Report(const ParsedArguments& args);
    void Totp(const ParsedArguments& args);
    // In MergeCommands.cpp: brings another copy of a file into it, and lists the conflict
    // copies sync tools left beside a file.
    void Merge(const ParsedArguments& args);
    void Conflicts(const ParsedArguments& args);
    // Lists the formats that import and export take (needs no file).
    void Formats(const ParsedArguments& args);

    // The exit status of a command that ran to its end: kExitOk, kExitFailure for a search that
    // found nothing, kExitFindings for a health report that found something, or kExitConflicts
    // for a merge that kept two versions of a record.
    int ExitStatus() const noexcept { return m_exitStatus; }
    // Needs no file and reads no input.
    void Generate(const ParsedArguments& args);

  private:
    LoadedFile Load(const std::string& path, LoadedFile::Access access) {
        return LoadedFile(path, access, m_passwords, m_codec, m_cipher, m_err);
    }
    // Appends text from the file as UTF-8, its line breaks as "\n" followed by an indent, so
    // that every line of `show` that does not start with a space starts a field, and its other
    // control characters but tabs escaped.
    void AppendIndentedLines(std::string& out, std::string_view bytes) const;
    // show --field: the value of one field of `node`, and nothing else.
    void ShowField(const TreeNode& node, std::string_view name);
    // The generator's last choice, as the settings keep it for the dialog and the companion.
    static PasswordGenerator::Options RememberedGeneratorOptions();
    // Keeps `used` (but its contained text) as the last choice; a failure is only a warning.
    void RememberGeneratorOptions(const PasswordGenerator::Options& used);
    // export --format xlsx: the file at `path` as a workbook at `output`.
    void ExportWorkbook(const std::string& path, const std::string* output);
    // import --from: a file of any format the store's table reads (FormatCommands.cpp).
    void ImportFormat(const ParsedArguments& args);
    // Asks for the master password of the other file `source` names (import --from, merge) when
    // it turns out to be a password file: in that file's own encoding, which need not be the
    // open file's (a legacy file keeps its code page, a sealed one takes what is typed).
    void AskOtherFilePasswords(FormatImportSource& source);
    // export in a format the store writes, to standard output or `output`.
    void ExportFormat(const std::string& path, const InterchangeFormat& format,
                      const std::string* output, bool spreadsheetSafe);

    PasswordInput& m_passwords;
    const TextCodec& m_codec;
    const FieldCipher& m_cipher;
    OutputBuffer& m_out;
    std::FILE* m_err;
    int m_exitStatus = kExitOk;
};

}  // namespace quillock::cli
