// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A saved site of the test's store that logs in to the scripted server as bob.
#include "ScriptedFtpServer.h"
#include "platform/registry/RegIniFile.h"

#include <string>

// security: the site's "Security" value; none: not written, as a site saved before it was.
inline void SaveScriptedSite(const std::string& name, const ScriptedFtpServer& server,
                             const char* security = "None") {
    TRegIniFile sites("Kolvenbra\\SiTES");
    sites.WriteString(name, "HostName", ScriptedFtpServer::host());
    sites.WriteString(name, "Port", std::to_string(server.port()));
    sites.WriteString(name, "LogIn", "bob");
    if (security) sites.WriteString(name, "Security", security);
}
