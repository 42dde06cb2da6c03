// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "store/RecordTree.h"
#include "store/TotpField.h"
#include "store/TotpSettings.h"
#include "store/TreeNode.h"
#include "store/TreeOperations.h"

namespace quillock {
namespace {

using Algorithm = TotpSettings::Algorithm;

// Base32 of the 20-byte seed: 32 characters carry exactly 160 bits.
constexpr const char* kSeed20 = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
// 52 characters carry 260 bits: 32 whole bytes, with 4 bits left over that do not form a byte.
constexpr const char* kSeed32 = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA";
// 103 characters carry 515 bits: 64 whole bytes, as the secret size check below confirms, with 3
// bits left over.
constexpr const char* kSeed64 =
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3"
    "TQOJQGEZDGNA";

// The test vectors of RFC 6238, appendix B: eight digits, 30-second steps, the ASCII seeds
// "1234567890..." of 20, 32 and 64 bytes.
TEST(TotpSettingsTest, MatchesTheRfc6238Vectors) {
    // long long holds the last time, 20000000000, which does not fit in 32 bits.
    struct Vector {
        long long time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    const Vector vectors[] = {
        {59, "94287082", "46119246", "90693936"},
        {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"},
        {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"},
        {20000000000, "65353130", "77737706", "47863826"},
    };
    // Builds an address with the given seed and hash name, eight digits and a 30-second period,
    // the parameters of the RFC vectors.
    const auto settings = [](const char* seed, const char* algorithm) {
        return TotpSettings::FromUri(std::string("otpauth://totp/RFC?secret=") + seed +
                                     "&algorithm=" + algorithm + "&digits=8&period=30");
    };
    const TotpSettings sha1 = settings(kSeed20, "SHA1");
    const TotpSettings sha256 = settings(kSeed32, "SHA256");
    const TotpSettings sha512 = settings(kSeed64, "SHA512");
    // Confirms the algorithm and full secret were taken from the address before any code is
    // compared.
    ASSERT_EQ(sha256.algorithm(), Algorithm::Sha256);
    ASSERT_EQ(sha512.secret().size(), 64u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.time);
        const auto time = static_cast<std::time_t>(v.time);
        EXPECT_EQ(sha1.CodeAt(time), v.sha1);
        EXPECT_EQ(sha256.CodeAt(time), v.sha256);
        EXPECT_EQ(sha512.CodeAt(time), v.sha512);
    }
}

TEST(TotpSettingsTest, ReadsAddressesAndBareSecrets) {
    // Defaults, lower case, blanks in groups, padding, parameters in any case and order.
    const TotpSettings bare = TotpSettings::Parse("  gezd gnbv gy3t qojq gezd gnbv gy3t qojq ");
    // Lower-case letters and the blanks between groups are accepted, giving the same 20 bytes as
    // kSeed20.
    EXPECT_EQ(bare.secret(), "12345678901234567890");
    EXPECT_EQ(bare.algorithm(), Algorithm::Sha1);
    EXPECT_EQ(bare.digits(), 6);
    EXPECT_EQ(bare.period(), 30u);
    // With the default 6 digits, the code is the RFC's 8-digit 94287082 cut to its last six
    // digits: 287082.
    EXPECT_EQ(bare.CodeAt(59), "287082");
    // Time 59 lies in the step from 30 to 59, so 60 − 59 = 1 second is left. At 60 a new step
    // starts with all 30 seconds.
    EXPECT_EQ(bare.SecondsLeftAt(59), 1u);
    EXPECT_EQ(bare.SecondsLeftAt(60), 30u);

    // Accepted here: an upper-case scheme, type and parameter names, parameters in any order,
    // percent escapes in the label and issuer, and %3D%3D padding after the secret.
    const TotpSettings full = TotpSettings::Parse(
        "OTPAUTH://TOTP/Example%20Co:alice%40example.com?Period=60&DIGITS=7&issuer=Example%20Co"
        "&Algorithm=sha512&secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ%3D%3D");
    EXPECT_EQ(full.label(), "Example Co:alice@example.com");
    EXPECT_EQ(full.issuer(), "Example Co");
    EXPECT_EQ(full.algorithm(), Algorithm::Sha512);
    EXPECT_EQ(full.digits(), 7);
    EXPECT_EQ(full.period(), 60u);
    EXPECT_EQ(full.CodeAt(1111111111).size(), 7u);

    // The written address reads back to the same settings, and is plain ASCII.
    const std::string uri = full.ToUri().str();
    EXPECT_EQ(uri,
              "otpauth://totp/Example%20Co%3Aalice%40example.com?secret="
              "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Example%20Co&algorithm=SHA512&digits=7"
              "&period=60");
    const TotpSettings again = TotpSettings::Parse(uri);
    EXPECT_EQ(again.secret(), full.secret());
    EXPECT_EQ(again.label(), full.label());
    EXPECT_EQ(again.CodeAt(1111111111), full.CodeAt(1111111111));

    // A '%' not followed by two hex digits is kept as written; upper and lower case both decode.
    EXPECT_EQ(TotpSettings::Parse("otpauth://totp/100%25%2f%zz%4?secret=GEZDGNBV").label(),
              "100%/%zz%4");
}

TEST(TotpSettingsTest, RefusesWhatIsNoTimeBasedCode) {
    const char* refused[] = {
        "",
        "   ",
        "GEZDGNBV1",                                       // '1' is not base32
        "GEZDGNBVG",                                       // 9 characters: no whole byte
        "otpauth://hotp/x?secret=GEZDGNBV&counter=1",      // counter-based
        "otpauth://totp/x?issuer=nobody",                  // no secret
        "otpauth://totp/x?secret=GEZDGNBV&digits=5",       // too few digits
        "otpauth://totp/x?secret=GEZDGNBV&digits=9",       // too many
        "otpauth://totp/x?secret=GEZDGNBV&period=0",       // no time step
        "otpauth://totp/x?secret=GEZDGNBV&algorithm=MD5",  // unknown hash
        "otpauth://other/x?secret=GEZDGNBV",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TotpSettings::Parse(text), std::invalid_argument);
    }
    // The message never repeats the secret it refused.
    try {
        TotpSettings::Parse("otpauth://totp/x?secret=SECRETSECRET1");
        ADD_FAILURE() << "a secret with '1' was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRETSECRET"), std::string::npos) << e.what();
    }
}

// Sets only kind, title, the four custom fields and notes. For a category, customFields hold the
// names its items' fields go by.
PasswordNode Record(NodeKind kind, const std::string& title, std::array<std::string, 4> custom = {},
                    const std::string& notes = "") {
    PasswordNode r;
    r.kind = kind;
    r.title = title;
    r.customFields = std::move(custom);
    r.notes = notes;
    return r;
}

constexpr const char* kUri = "otpauth://totp/a?secret=GEZDGNBV";

TEST(TotpFieldTest, FindsTheFieldNamedTotpBeforeTheNotes) {
    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, Record(NodeKind::Root, "root"));
    // The category names field 1 " totp "; the surrounding blanks and lower case still match.
    TreeNode* web = InsertNode(tree, root, Record(NodeKind::Category, "Web", {"PIN", " totp "}));
    // Field 1 holds an address and the notes hold another; the named field wins.
    TreeNode* inField = InsertNode(
        tree, web, Record(NodeKind::Item, "a", {"", kUri}, "otpauth://totp/notes?secret=AAAA"));
    // The notes are searched line by line across CR LF breaks, and the line found is trimmed of
    // its blanks.
    TreeNode* inNotes =
        InsertNode(tree, web,
                   Record(NodeKind::Item, "b", {},
                          "first line\r\n  otpauth://totp/b?secret=GEZDGNBV  \r\nlast"));
    TreeNode* none = InsertNode(tree, web, Record(NodeKind::Item, "c", {}, "see otpauth://x"));
    // An item with no parent category has no field names, so kUri in field 0 is not found.
    TreeNode* top = InsertNode(tree, nullptr, Record(NodeKind::Item, "loose", {kUri}));

    EXPECT_EQ(TotpField::Find(*inField)->str(), kUri);
    EXPECT_EQ(TotpField::Find(*inNotes)->str(), "otpauth://totp/b?secret=GEZDGNBV");
    EXPECT_FALSE(TotpField::Find(*none));
    EXPECT_FALSE(TotpField::Find(*web));  // categories hold names, not codes
    EXPECT_FALSE(TotpField::Find(*top));  // no category names its fields
}

TEST(TotpFieldTest, PlacesANewAddressWithoutTakingAFieldInUse) {
    RecordTree tree;
    TreeNode* root = InsertNode(tree, nullptr, Record(NodeKind::Root, "root"));
    // Named field: used as it is.
    TreeNode* named = InsertNode(tree, root, Record(NodeKind::Category, "N", {"", "TOTP"}));
    TreeNode* a = InsertNode(tree, named, Record(NodeKind::Item, "a"));
    // Field 1 has no name but a sibling has a value there; field 2 is free.
    TreeNode* open = InsertNode(tree, root, Record(NodeKind::Category, "O", {"PIN"}));
    TreeNode* b = InsertNode(tree, open, Record(NodeKind::Item, "b"));
    // The sibling's value in unnamed field 1 marks that field as in use. Field 2 is chosen over
    // the also-free field 3.
    InsertNode(tree, open, Record(NodeKind::Item, "sibling", {"", "unnamed value"}));
    // Every field named: the notes.
    TreeNode* full = InsertNode(tree, root, Record(NodeKind::Category, "F", {"1", "2", "3", "4"}));
    // c's notes already hold an otpauth line, which the new address replaces. d's notes get the
    // address on a new CR LF line.
    TreeNode* c = InsertNode(tree, full, Record(NodeKind::Item, "c", {}, "old\r\notpauth://old"));
    TreeNode* d = InsertNode(tree, full, Record(NodeKind::Item, "d", {}, "note"));

    using Kind = TotpField::Placement::Kind;
    struct Case {
        TreeNode* item;
        Kind kind;
        std::size_t field;
        std::string categoryName;  // what the category names the field afterwards
        std::string notes;         // the item's notes afterwards
    };
    const Case cases[] = {
        {a, Kind::Field, 1, "TOTP", ""},
        {b, Kind::NewField, 2, "TOTP", ""},
        {c, Kind::NotesLine, 0, "1", std::string("old\r\n") + kUri},
        {d, Kind::NotesLine, 0, "1", std::string("note\r\n") + kUri},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.item->record().title);
        const TotpField::Placement placement = TotpField::PlaceFor(*test.item);
        EXPECT_EQ(placement.kind, test.kind);
        // Apply changes only these copies; the tree sees the change through the SetRecord calls
        // below.
        PasswordNode category = test.item->parent()->record();
        PasswordNode item = test.item->record();
        TotpField::Apply(placement, category, item, kUri);
        EXPECT_EQ(item.notes, test.notes);
        // A NotesLine placement leaves the category equal to its stored record, and
        // placement.field is not checked for it.
        if (test.kind != Kind::NotesLine) {
            EXPECT_EQ(placement.field, test.field);
            EXPECT_EQ(item.customFields[test.field], kUri);
            EXPECT_EQ(category.customFields[test.field], test.categoryName);
        } else {
            EXPECT_EQ(category, test.item->parent()->record());
        }
        // What was written is found again.
        tree.SetRecord(test.item->parent(), category);
        tree.SetRecord(test.item, item);
        EXPECT_EQ(TotpField::Find(*test.item)->str(), kUri);
    }
}

}  // namespace
}  // namespace quillock
