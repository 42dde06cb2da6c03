// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ConflictCopies.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

namespace quillock {

// For "safe.qlk" the stem is "safe" and the extension ".qlk". So
// "safe.sync-conflict-20261213-101500-ABCDEFG.qlk" leaves the mark
// ".sync-conflict-20261213-101500-ABCDEFG", which must match one alternative in full.
bool ConflictCopies::IsCopyOf(std::string_view candidate, std::string_view fileName) {
    // Every tool keeps the extension at the end and puts its mark between it and the stem.
    const std::size_t dot = fileName.rfind('.');
    // A leading dot, as in ".qlk", is not an extension: then the whole name is the stem.
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string_view extension = hasExtension ? fileName.substr(dot) : std::string_view();
    // Requiring the candidate to be longer than the file name makes the mark non-empty, so the
    // file never counts as its own copy.
    if (stem.empty() || candidate.size() <= fileName.size() || !candidate.starts_with(stem) ||
        !candidate.ends_with(extension))
        return false;
    const std::string mark(
        candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size()));
    // Built once and shared by all calls. regex_match below needs the whole mark to match one
    // alternative, not just a part of it.
    static const std::regex marks(
        R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})"                    // Syncthing
        R"(| \(conflicted copy (?:[^()]+ )?\d{4}-\d{2}-\d{2} \d{6}\))"  // Nextcloud, ownCloud
        R"(|_conflict-\d{8}-\d{6})"                                     // older ownCloud
        R"(| \((?:[^()]+'s )?conflicted copy \d{4}-\d{2}-\d{2}\)(?: \(\d+\))?)",  // Dropbox
        std::regex::ECMAScript | std::regex::optimize);
    return std::regex_match(mark, marks);
}

std::vector<std::string> ConflictCopies::Find(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    std::vector<std::string> found;
    std::error_code error;
    // A path with no folder lists the current folder.
    fs::directory_iterator entries(file.has_parent_path() ? file.parent_path() : fs::path("."),
                                   error);
    if (error)
        return found;
    for (const fs::directory_entry& entry : entries) {
        std::error_code statError;
        // An entry whose status cannot be read is skipped; the search goes on.
        if (!entry.is_regular_file(statError) || statError)
            continue;
        if (IsCopyOf(entry.path().filename().string(), name))
            found.push_back(entry.path().string());
    }
    // All paths share one folder, so sorting the paths sorts them by name.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace quillock
