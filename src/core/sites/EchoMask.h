// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The echo of a typed command line that carries a secret: "SITE ADDUSER name password
// ips" is shown with the password as as many "*" as it has characters, as the bar's
// "Add User" shows it. Needs no window, so every program that echoes commands uses it.
#include <string>

// The line as it may be shown; the line itself when it carries no secret.
std::string MaskedEcho(const std::string& line);
