// SPDX-License-Identifier: GPL-3.0-or-later
// A site's "Security" and "CertSHA256" values travel through export and import as the
// program wrote them, so a pinned TLS site moves to another machine unchanged.
#include "RegToolRun.h"
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"

#include <gtest/gtest.h>

TEST(ZefrunRegSiteSecurity, ExportAndImportKeepTheSecurityAndThePin) {
    const std::string pin = "0FA1B2C3D4E5F60718293A4B5C6D7E8F90A1B2C3D4E5F60718293A4B5C6D7E8F";
    TempStore source;
    {
        TRegIniFile sites("Kolvenbra\\SiTES");
        sites.WriteString("pinned", "HostName", "site-host");
        sites.WriteString("pinned", "Security", "Implicit");
        sites.WriteString("pinned", "CertSHA256", pin);
        sites.WriteString("old", "HostName", "old-host");
    }
    const RegToolResult exported = runRegTool({"export", "HKCU\\Kolvenbra\\SiTES", "-"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string text = exportedText(exported.out);
    EXPECT_NE(text.find("\"Security\"=\"Implicit\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"CertSHA256\"=\"" + pin + "\"\n"), std::string::npos) << text;

    TempStore copy;
    const RegToolResult imported = runRegTool({"import", "-"}, QByteArray::fromStdString(exported.out));
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    TRegIniFile sites("Kolvenbra\\SiTES");
    EXPECT_EQ(sites.ReadString("pinned", "Security", "<missing>"), "Implicit");
    EXPECT_EQ(sites.ReadString("pinned", "CertSHA256", "<missing>"), pin);
    // A site saved before the values existed stays without them.
    EXPECT_EQ(sites.ReadString("old", "Security", "<missing>"), "<missing>");
}
