// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/LoadedFile.h"
#include "cli/NodePath.h"
#include "cli/TextCodec.h"
#include "store/PasswordGenerator.h"
#include "store/PasswordNode.h"
#include "store/TreeNode.h"

// What the companion's verbs share: the names of the fields they read and write, the checks
// several of them make, and the generator's options. For the verbs' own files only.
namespace quillock::cli::support {

using Steps = std::vector<NodePath::Step>;

inline constexpr const char* kExistsAlready =
    "exists already; create makes new files and overwrites none";

// The text fields `edit` can set, by the names it takes them by.
struct TextField {
    std::string_view name;
    std::string_view description;  // for errors
    std::string PasswordNode::*member;
};
inline constexpr std::array<TextField, 7> kTextFields{{
    {"title", "title", &PasswordNode::title},
    {"userName", "user name", &PasswordNode::userName},
    {"password", "password", &PasswordNode::password},
    {"hintQuestion", "hint question", &PasswordNode::hintQuestion},
    {"hintAnswer", "hint answer", &PasswordNode::hintAnswer},
    {"type", "type", &PasswordNode::type},
    {"notes", "notes", &PasswordNode::notes},
}};
inline constexpr std::string_view kFieldNames =
    "title, userName, password, hintQuestion, hintAnswer, type, notes, icon, custom1..custom4";

// Why a sealed file refuses a weak hint answer.
inline constexpr const char* kWeakHintAnswer =
    "The hint answer is too weak to guard a sealed file: the answer opens the file just as the "
    "master password does, so it must be rated at least \"fair\" by the same meter as "
    "passwords ('generate --strength' shows it). Choose a longer answer, or none.";

// A whole number from `min` to `max`; nullopt for anything else.
std::optional<int> ParseNumber(std::string_view text, int min, int max);

// "custom1".."custom4" as 0..3.
std::optional<std::size_t> CustomFieldIndex(std::string_view name);

// The name `show` gives an item's custom field: the one its category gives it, or the default.
std::string ItemCustomLabel(const TreeNode& item, std::size_t i, const TextCodec& codec);

// Fails unless `node` (at `steps`) may hold records; `action` says what was refused.
void CheckHoldsRecords(const TreeNode& node, const Steps& steps, std::string_view action);

// --repair: the user lets a file that was read with damage be saved over.
void ConfirmRepairIfAsked(LoadedFile& file, const ParsedArguments& args);

// The generator options of `generate` and `add --generate`, over the last choice kept in the
// settings: naming any group chooses exactly the groups named, and --length replaces the length.
bool NamesGeneratorOption(const ParsedArguments& args);
PasswordGenerator::Options GeneratorOptions(const ParsedArguments& args,
                                            const PasswordGenerator::Options& remembered);

}  // namespace quillock::cli::support
