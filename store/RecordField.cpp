// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordField.h"

namespace quillock {

// A value outside the thirteen enumerators falls out of the switch and gets an empty name.
std::string_view RecordFieldName(RecordField field) noexcept {
    switch (field) {
        case RecordField::Title: return "title";
        case RecordField::UserName: return "userName";
        case RecordField::Password: return "password";
        case RecordField::HintQuestion: return "hintQuestion";
        case RecordField::HintAnswer: return "hintAnswer";
        case RecordField::Type: return "type";
        case RecordField::Notes: return "notes";
        case RecordField::Custom1: return "custom1";
        case RecordField::Custom2: return "custom2";
        case RecordField::Custom3: return "custom3";
        case RecordField::Custom4: return "custom4";
        case RecordField::Icon: return "icon";
        case RecordField::Kind: return "kind";
    }
    return "";
}

// True for exactly four fields: user name, password and both hint fields; title, notes and custom
// fields are not.
bool IsProtectedField(RecordField field) noexcept {
    return field == RecordField::UserName || field == RecordField::Password ||
           field == RecordField::HintQuestion || field == RecordField::HintAnswer;
}

std::vector<RecordField> DifferingFields(const PasswordNode& a, const PasswordNode& b) {
    // Entry i must describe the same field as kAllRecordFields[i], since the loop below maps each
    // true index through that array; both orders have to stay in step.
    const std::array<bool, 13> differs{a.title != b.title,
                                       a.userName != b.userName,
                                       a.password != b.password,
                                       a.hintQuestion != b.hintQuestion,
                                       a.hintAnswer != b.hintAnswer,
                                       a.type != b.type,
                                       a.notes != b.notes,
                                       a.customFields[0] != b.customFields[0],
                                       a.customFields[1] != b.customFields[1],
                                       a.customFields[2] != b.customFields[2],
                                       a.customFields[3] != b.customFields[3],
                                       a.icon != b.icon,
                                       a.kind != b.kind};
    std::vector<RecordField> fields;
    // Example: records differing only in password and icon are true at indexes 2 and 11, so the
    // result is {Password, Icon}.
    for (std::size_t i = 0; i < differs.size(); ++i) {
        if (differs[i])
            fields.push_back(kAllRecordFields[i]);
    }
    return fields;
}

bool SameButTitle(const PasswordNode& a, const PasswordNode& b) noexcept {
    // The four custom fields are compared as one array, so any one differing makes the result
    // false; only the title is ignored.
    return a.userName == b.userName && a.password == b.password &&
           a.hintQuestion == b.hintQuestion && a.hintAnswer == b.hintAnswer && a.type == b.type &&
           a.notes == b.notes && a.customFields == b.customFields && a.icon == b.icon &&
           a.kind == b.kind;
}

}  // namespace quillock
