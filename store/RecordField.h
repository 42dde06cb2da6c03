// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "store/PasswordNode.h"

namespace quillock {

// The thirteen fields of a record, in file order, for telling which of them two versions of a
// record hold differently.
enum class RecordField {
    Title,
    UserName,
    Password,
    HintQuestion,
    HintAnswer,
    Type,
    Notes,
    Custom1,
    Custom2,
    Custom3,
    Custom4,
    Icon,
    Kind,
};

inline constexpr std::array<RecordField, 13> kAllRecordFields{
    RecordField::Title,      RecordField::UserName, RecordField::Password, RecordField::HintQuestion,
    RecordField::HintAnswer, RecordField::Type,     RecordField::Notes,    RecordField::Custom1,
    RecordField::Custom2,    RecordField::Custom3,  RecordField::Custom4,  RecordField::Icon,
    RecordField::Kind};

// The name scripts use for a field (as the companion's `edit` takes it: "userName", "custom2").
std::string_view RecordFieldName(RecordField field) noexcept;
// Whether the field may hold a secret that is shown masked.
bool IsProtectedField(RecordField field) noexcept;
// The fields that `a` and `b` hold differently, in file order.
std::vector<RecordField> DifferingFields(const PasswordNode& a, const PasswordNode& b);
// Whether the records agree in every field but the title.
bool SameButTitle(const PasswordNode& a, const PasswordNode& b) noexcept;

}  // namespace quillock
