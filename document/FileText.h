#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quillock {

class CodePage;

// The code page of the settings, for the whole program run; null brings back Windows-1252.
// It must outlive every conversion.
void SetFileCodePage(const CodePage* codePage);
// The code page in force, for store functions that convert texts themselves.
const CodePage& FileCodePage();

// Password files keep their texts as bytes in a code page (Windows-1252 unless the settings say
// otherwise); the window works in Unicode. These convert at that edge, refusing what the code
// page cannot hold instead of changing it silently.
QString FromFileText(const std::string& bytes);
std::optional<std::string> ToFileText(const QString& text);

// The message for a text that ToFileText refused, naming what was being stored.
QString UnstorableTextMessage(const QString& what);

}  // namespace quillock
