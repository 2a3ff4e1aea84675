// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How TNMFTP protects its control connection.
enum class TFtpSecurity {
    None,     // plain text throughout
    Explicit, // "AUTH TLS" after the greeting, then TLS before anything else is sent
    Implicit, // TLS from the first byte (usually port 990)
};
