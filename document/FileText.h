// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quillock {

class CodePage;

// The code page of the settings, for the whole program run; null brings back Windows-1252.
// It must outlive every conversion.
void SetFileCodePage(const CodePage* codePage);
// Whether the open file is sealed: its texts are UTF-8 then, whatever the settings' code page.
// The document sets it as files open, close and change format.
void SetSealedFileText(bool sealed);
bool SealedFileText();
// The encoding of the open file's texts, for store functions that convert texts themselves.
const CodePage& FileCodePage();
// The code page of the settings, which legacy files keep their texts in.
const CodePage& LegacyFileCodePage();

// Password files keep their texts as bytes in a code page (Windows-1252 unless the settings say
// otherwise); the window works in Unicode. These convert at that edge, refusing what the code
// page cannot hold instead of changing it silently.
QString FromFileText(const std::string& bytes);
std::optional<std::string> ToFileText(const QString& text);

// The message for a text that ToFileText refused, naming what was being stored (and, given,
// the record it belongs to) and the first character the file cannot hold.
QString UnstorableTextMessage(const QString& what, const QString& text = QString(),
                              const QString& record = QString());

}  // namespace quillock
