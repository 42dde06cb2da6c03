// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quillock {

// The caption of the file-name button for the open file's path: the file name without its
// folders, "- Quillock" removed, trimmed, with three trailing blanks. With no file open the button
// reads "Untitled   ".
QString FileCaptionFor(const QString& path);

}  // namespace quillock
