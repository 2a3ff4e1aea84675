// SPDX-License-Identifier: GPL-3.0-or-later
// A saved site read value by value from the store, as the window reads it, and from one
// pass over all the sites, as zefrun-cli lists them: the same parts, the same stop.
#include "core/sites/SavedSite.h"
#include "TempStore.h"
#include "cipher/Diamond.h"
#include "core/sites/SiteKey.h"
#include "core/sites/SiteSecurity.h"
#include "core/sites/SiteValues.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

namespace {

struct Stored {
    const char* ident;
    uint32_t type;
    std::string data;
};

// What a reading gave: the parts it set, and the error it stopped with.
struct Outcome {
    SavedSite site;
    std::string error;
    bool operator==(const Outcome& o) const {
        return site.host == o.site.host && site.port == o.site.port && site.portText == o.site.portText &&
               site.login == o.site.login && site.password == o.site.password &&
               site.passwordDeciphers == o.site.passwordDeciphers && error == o.error;
    }
};

Outcome read(const SiteValues& values, const SiteReading& reading) {
    Outcome outcome;
    try {
        ReadSavedSite(values, reading, outcome.site);
    } catch (const Exception& error) {
        outcome.error = error.Message();
    }
    return outcome;
}

// The parts a reading should give, the password as plain text.
struct Expected {
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> login;
    std::optional<std::string> password;
    bool passwordDeciphers = true;
};

std::string text(const std::string& s) {
    return s + '\0';
}

} // namespace

TEST(SavedSite, OnePassReadsEverySiteAsTheStoreReadValueByValue) {
    TDiamond cipher;
    cipher.SetKey("tarqel47");
    const std::string dword("\x39\x30\0\0", 4);
    const struct {
        const char* what;
        std::vector<Stored> values;
        Expected connection;    // what the FTP client's reading gives
        std::string stopsAt;    // the value that reading cannot read, empty for none
        std::string fieldsStop; // the same for the reading of the page's fields
    } cases[] = {
        {.what = "a whole site",
         .values = {{"HostName", REG_SZ, text("h")},
                    {"Port", REG_SZ, text("2121")},
                    {"LogIn", REG_SZ, text("op")},
                    {"PassWord", REG_SZ, text(cipher.EncipherString("pw"))}},
         .connection = {.host = "h", .port = 2121, .login = "op", .password = "pw"}},
        {.what = "nothing stored",
         .values = {},
         .connection = {.host = "", .port = 21, .login = "", .password = ""}},
        {.what = "a port that is no number, a password of another key",
         .values = {{"Port", REG_EXPAND_SZ, text("abc")}, {"PassWord", REG_SZ, text("not enciphered")}},
         .connection = {.host = "", .port = 21, .login = "", .password = "", .passwordDeciphers = false}},
        {.what = "a number value for the port",
         .values = {{"HostName", REG_SZ, text("h")}, {"Port", REG_DWORD, dword}},
         .connection = {.host = "h", .port = 12345, .login = "", .password = ""},
         .fieldsStop = "Port"},
        {.what = "a login of another type",
         .values = {{"HostName", REG_SZ, text("h")}, {"LogIn", REG_BINARY, "\1"}},
         .connection = {.host = "h", .port = 21},
         .stopsAt = "LogIn",
         .fieldsStop = "LogIn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore temp;
        auto store = RegistryStore::Open(RegistryFilePath());
        const auto key = store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "alpha"});
        for (const Stored& v : c.values)
            store->SetValue(key, v.ident, v.type, v.data);
        TRegIniFile sites("Kolvenbra\\SiTES");
        const SiteKey live(sites, "alpha");
        auto pass = sites.ReadSectionsWithValues();
        ASSERT_EQ(pass.size(), 1u);
        const SiteSnapshot snapshot(pass[0].values);

        const auto errorAt = [](const std::string& ident) {
            return ident.empty() ? ident : "Invalid data type for '" + ident + "'";
        };
        const SiteReading connection{SiteReading::PortNumber, &cipher};
        const Outcome fromStore = read(live, connection);
        EXPECT_EQ(read(snapshot, connection), fromStore);
        EXPECT_EQ(fromStore.error, errorAt(c.stopsAt));
        EXPECT_EQ(fromStore.site.host, c.connection.host);
        EXPECT_EQ(fromStore.site.port, c.connection.port);
        EXPECT_EQ(fromStore.site.login, c.connection.login);
        EXPECT_EQ(fromStore.site.password, c.connection.password);
        EXPECT_EQ(fromStore.site.passwordDeciphers, c.connection.passwordDeciphers);

        // A number "Port" is an integer to the connection but no text for the page's field.
        const SiteReading fields{SiteReading::PortText, &cipher};
        const Outcome shown = read(live, fields);
        EXPECT_EQ(read(snapshot, fields), shown);
        EXPECT_EQ(shown.error, errorAt(c.fieldsStop));
        if (!c.fieldsStop.empty()) {
            EXPECT_FALSE(shown.site.password.has_value()) << "the reading stops at the value";
        }
        EXPECT_EQ(ReadSecurity(snapshot), ReadSecurity(live));
    }
}
