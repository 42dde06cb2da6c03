// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "store/CodePage.h"
#include "store/FileSettings.h"
#include "store/PasswordNode.h"

namespace quillock {

class RecordTree;

// Moving the texts of an open file between the code page of a legacy file and the UTF-8 of a
// sealed one (CodePage::Utf8()). Nothing is changed on the way: a character the target cannot
// hold, or a byte the source code page leaves undefined, is reported instead, naming the record,
// the field and the character, so that the user can change it.

// Why `text` cannot go from `from` to `to`, naming `field` of `owner` (both UTF-8); nullopt
// when it can.
std::optional<std::string> UnfitText(const std::string& text, const CodePage& from,
                                     const CodePage& to, const std::string& field,
                                     const std::string& owner);
// The same for every text of a record, and of the file's settings.
std::optional<std::string> UnfitRecord(const PasswordNode& record, const CodePage& from,
                                       const CodePage& to);
std::optional<std::string> UnfitSettings(const FileSettings& settings, const CodePage& from,
                                         const CodePage& to);
// The first unfit text of the tree (pre-order) or the settings.
std::optional<std::string> UnfitFile(const RecordTree& tree, const FileSettings& settings,
                                     const CodePage& from, const CodePage& to);

// Converts the texts; each must have been found fit (a text that is not stays as it was).
// Returns whether anything changed.
bool RecodeText(std::string& text, const CodePage& from, const CodePage& to);
bool RecodeRecord(PasswordNode& record, const CodePage& from, const CodePage& to);
bool RecodeSettings(FileSettings& settings, const CodePage& from, const CodePage& to);
// Converts the whole of a tree that no listener watches (one being read or imported): it throws
// StoreError(InvalidEdit) with the first unfit text's description, changing nothing.
void RecodeDetachedTree(RecordTree& tree, const CodePage& from, const CodePage& to);

// The record's title in UTF-8, to name it in a message.
std::string RecordName(const PasswordNode& record, const CodePage& codePage);

}  // namespace quillock
