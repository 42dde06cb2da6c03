// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BitwardenJson.h"

#include <nlohmann/json.hpp>

#include <map>

#include "store/StoreError.h"
#include "store/TotpField.h"

namespace quillock {
namespace {

using nlohmann::json;

// Wipes every string of a parsed export before it is freed: they hold the passwords.
void WipeJson(json& value) {
    if (value.is_string()) {
        WipeString(value.get_ref<std::string&>());
    } else if (value.is_structured()) {
        for (json& child : value)
            WipeJson(child);
    }
}

struct Wiped {
    json& value;
    ~Wiped() { WipeJson(value); }
};

// Gives a member's value as text: a string as it is, a boolean as "true" or "false", and a number
// in its JSON form (5 gives "5"). A missing member, null, array or object, or a non-object
// `object`, gives an empty string.
std::string Text(const json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_boolean())
        return it->get<bool>() ? "true" : "false";
    if (it->is_number())
        return it->dump();
    return {};
}

// Splits a folder name on '/' and drops empty pieces, so "/Work//Mail/" gives {"Work", "Mail"} and
// "" gives nothing. For "a/b": "a" ends at 1, start becomes 2, "b" runs to the end at 3, start
// becomes 4 and the loop stops.
std::vector<std::string> PathOf(const std::string& name) {
    std::vector<std::string> path;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start)
            path.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

}  // namespace

bool BitwardenJson::Detect(std::string_view bytes) noexcept {
    // find_first_not_of takes these bytes as a set, so any mix of blanks and byte order mark bytes
    // is skipped. "items" is then searched for anywhere in the bytes.
    const std::size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string_view::npos && bytes[first] == '{' &&
           bytes.find("\"items\"") != std::string_view::npos;
}

void BitwardenJson::Read(std::string_view bytes, const std::string& path, ForeignTree& tree) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    json root;
    // Declared before the parse, so root is wiped on every way out of Read, including when
    // ReadItems throws.
    Wiped wiped{root};
    try {
        // The callback sees each parse event with its depth. Throwing there ends the parse at the
        // first value deeper than kMaxDepth. Returning true keeps every value.
        root = json::parse(bytes.begin(), bytes.end(),
                           [&](int depth, json::parse_event_t, json&) {
                               if (depth > static_cast<int>(kMaxDepth))
                                   throw StoreError(StoreError::Code::BadFormat, path,
                                                    "values are nested more than " +
                                                        std::to_string(kMaxDepth) + " deep");
                               return true;
                           });
    } catch (const json::parse_error& e) {
        throw StoreError(StoreError::Code::BadFormat, path,
                         "not valid JSON at byte " + std::to_string(e.byte));
    } catch (const json::exception&) {
        // A number out of range, for one.
        throw StoreError(StoreError::Code::BadFormat, path, "a value the JSON cannot hold");
    }
    try {
        ReadItems(root, path, tree);
    } catch (const json::exception&) {
        // A member of the wrong type where the export has one of a known type.
        throw StoreError(StoreError::Code::BadFormat, path,
                         "a member of the wrong type for a Bitwarden export");
    }
}

void BitwardenJson::ReadItems(const nlohmann::json& root, const std::string& path,
                              ForeignTree& tree) {
    // value() gives false when the member is missing. It throws type_error when the member is
    // there but of another type, which Read reports as BadFormat.
    if (root.is_object() && root.value("encrypted", false) == true)
        throw StoreError(StoreError::Code::BadFormat, path,
                         "this Bitwarden export is encrypted. Export the vault again as "
                         "unencrypted JSON (File > Export vault, format .json) and import that "
                         "file");

    if (!root.is_object() || !root.contains("items") || !root["items"].is_array())
        throw StoreError(StoreError::Code::BadFormat, path,
                         "a Bitwarden export is an object with a list of \"items\"");
    // Maps folder id to name; a repeated id keeps its last name. An item with no folderId looks up
    // "", which matches only a folder whose id is missing or not text.
    std::map<std::string, std::string> folders;
    if (root.contains("folders") && root["folders"].is_array())
        for (const json& folder : root["folders"])
            folders[Text(folder, "id")] = Text(folder, "name");

    std::size_t otherTypes = 0;
    std::size_t histories = 0;
    std::size_t index = 0;
    for (const json& item : root["items"]) {
        ++index;
        if (!item.is_object())
            throw StoreError(StoreError::Code::BadFormat, path,
                             "item " + std::to_string(index) + " is not an object");
        // Type 1 is a login and 2 a secure note. A missing or non-integer type counts as 0, so
        // that item is only tallied in otherTypes.
        const json* type = item.contains("type") ? &item["type"] : nullptr;
        const int kind = type != nullptr && type->is_number_integer() ? type->get<int>() : 0;
        if (kind != 1 && kind != 2) {
            ++otherTypes;
            continue;
        }
        ForeignEntry entry;
        entry.title = Text(item, "name");
        entry.notes = Text(item, "notes");
        if (item.contains("fields") && item["fields"].is_array()) {
            // A field with no type reads as 0 and is kept.
            for (const json& field : item["fields"]) {
                // Linked fields (type 3) only point at another field.
                if (field.is_object() && field.value("type", 0) != 3)
                    entry.fields.emplace_back(Text(field, "name"), Text(field, "value"));
            }
        }
        if (item.contains("login") && item["login"].is_object()) {
            const json& login = item["login"];
            entry.userName = Text(login, "username");
            entry.password = Text(login, "password");
            // Only non-empty addresses take a number. For uris "", "a", "b" the fields are URL=a
            // and URL 2=b.
            std::size_t n = 0;
            if (login.contains("uris") && login["uris"].is_array()) {
                for (const json& uri : login["uris"]) {
                    std::string address = Text(uri, "uri");
                    if (address.empty())
                        continue;
                    ++n;
                    entry.fields.emplace_back(n == 1 ? "URL" : "URL " + std::to_string(n),
                                              std::move(address));
                }
            }
            // Added for each login, with an empty value when the login has no totp.
            entry.fields.emplace_back(TotpField::kFieldName, Text(login, "totp"));
        }
        // Histories are not imported; only the items that had one are counted, for the loss note.
        if (item.contains("passwordHistory") && item["passwordHistory"].is_array() &&
            !item["passwordHistory"].empty())
            ++histories;
        const auto folder = folders.find(Text(item, "folderId"));
        // An unknown or missing folder puts the item at the top.
        const ForeignTree::GroupId group =
            folder == folders.end() ? ForeignTree::kTop : tree.GroupAt(PathOf(folder->second), path);
        tree.AddEntry(group, std::move(entry));
    }
    // Each kind of loss is noted once for the whole file, with its count.
    if (otherTypes > 0)
        tree.NoteLoss(std::to_string(otherTypes) +
                      " items that are neither logins nor secure notes (cards, identities, keys)");
    if (histories > 0)
        tree.NoteLoss("the password history of " + std::to_string(histories) + " items");
}

}  // namespace quillock
