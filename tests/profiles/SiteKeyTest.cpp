// SPDX-License-Identifier: GPL-3.0-or-later
// The one way from a site name to its key: names that cannot name a subkey of the sites
// key reach nothing, whatever is asked of them.
#include "core/sites/SiteKey.h"
#include "SiteInfoDriver.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"

#include <gtest/gtest.h>

TEST(SiteKey, OnlyANameWithoutSeparatorNamesASite) {
    TempStore temp;
    // Values where the names would lead if they were taken as paths.
    TRegIniFile("Kolvenbra").WriteString("SiTES", "HostName", "the sites key itself");
    TRegIniFile("Kolvenbra").WriteString("Settings", "HostName", "outside");
    TRegIniFile("Kolvenbra\\SiTES\\a").WriteString("b", "HostName", "nested");
    TRegIniFile("Kolvenbra\\SiTES").WriteString("a", "HostName", "a");
    TRegIniFile sites("Kolvenbra\\SiTES");
    const struct {
        std::string name;
        bool named;
    } cases[] = {{"site", true},  {"a b.c", true}, {"", false},    {"\\", false},
                 {"a\\b", false}, {"\\a", false},  {"a\\", false}, {"..\\Settings", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SiteKey site(sites, c.name);
        EXPECT_EQ(site.Named(), c.named);
        if (c.named) continue;
        const auto before = storeContents();
        EXPECT_THROW(site.WriteText("HostName", "h"), ERegistryException);
        site.Erase();
        EXPECT_EQ(storeContents(), before);
        EXPECT_EQ(site.ReadText("HostName", "default"), "default");
        EXPECT_EQ(site.ReadInteger("Port", 21), 21);
    }
}
