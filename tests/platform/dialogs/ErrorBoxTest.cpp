// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "platform/dialogs/Application.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

// The last character decides, by its code against that of the full stop: '-' comes just before '.'
// and adds nothing, while '/' comes just after it and gives "Path /.". A final stop is not
// doubled, and an empty message stays empty.
TEST(ErrorBox, AppendsAFullStopOnlyAfterCharactersSortingAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'ten' is not a valid integer value", "'ten' is not a valid integer value."},
        {"Connection Failed", "Connection Failed."},
        {"Done.", "Done."},
        {"Wait...", "Wait..."},
        {"550 No such user!", "550 No such user!"}, // '!' sorts before '.'
        {"Error -", "Error -"},
        {"Path /", "Path /."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), QString(c.shown)) << c.message;
}

TEST(ErrorBox, GuardShowsTheErrorTitledWithTheApplicationTitleAndGoesOn) {
    ScriptedDialogs script;
    SetApplicationTitle("site ADMiN by Kolvenbra");
    bool after = false;
    RunGuarded([] { throw Exception("530 Login incorrect"); });
    // A second guarded run shows that the error was caught and later work still runs.
    RunGuarded([&] { after = true; });
    ASSERT_EQ(script.errors(), QStringList{"530 Login incorrect."});
    EXPECT_EQ(script.shown()[0].title, "site ADMiN by Kolvenbra");
    EXPECT_TRUE(after);
}
