// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliFixture.h"

namespace quillock::cli::testing_support {
namespace {

TEST_F(CliTest, FindPrintsEveryMatchInFindNextOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases{
        // Each record before the ones below it; in a record, field by field, the notes last.
        // Custom fields go by the names `show` gives them.
        {{"find", file, "C", "--notes"},
         "/\tTitle\n"
         "/Email\tCustom Field 1 Name\n"
         "/Email/Gmail\tPassword\n"
         "/Email/Gmail\tAccount\n"
         "/Email/Gmail\tCustom Field 2\n"
         "/Email/Gmail\tNotes\n"
         "/Bank/a\\/b\\\\c\tTitle\n"
         "/Café\tTitle\n"
         "/Café\tUser Name\n"},
        {{"find", file, "c", "--below", "/Email"},
         "/Email\tCustom Field 1 Name\n"
         "/Email/Gmail\tPassword\n"
         "/Email/Gmail\tAccount\n"
         "/Email/Gmail\tCustom Field 2\n"},
        // Blanks around the text do not count, nor does case, accented letters included.
        {{"find", file, "  CAFÉ "}, "/Café\tTitle\n/Café\tUser Name\n"},
        // Every occurrence in the notes is a match of its own.
        {{"find", file, "S", "--notes", "--below", "/Email/Gmail"},
         "/Email/Gmail\tPassword\n/Email/Gmail\tNotes\n/Email/Gmail\tNotes\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args[2] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[2];
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CliTest, FindWithoutMatchesExitsWith1) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"find", file, "nowhere"},
                                                 // Notes are searched only when asked.
                                                 {"find", file, "second"},
                                                 {"find", file, "gmail", "--below", "/Bank"}}) {
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 1) << args[2];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    // Wrong arguments stay usage errors, found before the password is asked for.
    EXPECT_EQ(Run({"find", file, " \t "}, "").status, 64);
    EXPECT_EQ(Run({"find", file}, "").status, 64);
    const RunResult missing = Run({"find", file, "x", "--below", "/Nowhere"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no node 'Nowhere'"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace quillock::cli::testing_support
