// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/CodePage.h"

namespace quillock::cli {

// Converts between the command line's UTF-8 and the texts of the open file: the code page of
// the settings for a legacy file, UTF-8 for a sealed one (see FollowFile). Text that is not
// valid UTF-8 is taken to be in the code page already, as the importer does, so a script working
// in a legacy file's own code page still gets its bytes through unchanged; a sealed file takes
// UTF-8 only.
class TextCodec {
  public:
    explicit TextCodec(const CodePage& codePage) : m_codePage(codePage) {}

    // The encoding of the open file's texts.
    const CodePage& codePage() const noexcept { return m_sealed ? CodePage::Utf8() : m_codePage; }
    // The code page of the settings: legacy files keep their texts in it.
    const CodePage& legacyCodePage() const noexcept { return m_codePage; }
    // The file a command works on was opened, sealed or unsealed: its texts are converted to
    // and from its encoding from now on. A command works on one file at a time, and every
    // conversion is for that file, so the codec follows it rather than each call naming it.
    void FollowFile(bool sealed) const noexcept { m_sealed = sealed; }

    // The UTF-8 form of text from the file.
    std::string ToUtf8(std::string_view bytes) const;
    void AppendUtf8(std::string& out, std::string_view bytes) const;

    // The file's bytes for text from the command line; nullopt when it is UTF-8 holding a
    // character the code page cannot hold.
    std::optional<std::string> TryToFile(std::string_view text) const;
    // The same, failing with an error that names `field` (never its value, which may be secret).
    std::string ToFile(std::string_view text, std::string_view field) const;
    // A password as typed, in the file's bytes. A password that cannot be converted is compared
    // as typed: it can then only match a file whose password holds those very bytes.
    std::string PasswordToFile(std::string_view typed) const;
    // A password as typed, in the bytes of a legacy file whatever file is followed: for another
    // file read beside the open one (an import, a merge), whose own format decides.
    std::string PasswordToLegacyFile(std::string_view typed) const;

  private:
    const CodePage& m_codePage;
    mutable bool m_sealed = false;
};

}  // namespace quillock::cli
