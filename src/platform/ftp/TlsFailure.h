// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failed TLS handshake in words: the TLS library names it in its own terms ("error:
// 0A00010B:SSL routines::wrong version number"), which say little to a user.
#include <string>

// "TLS handshake failed: " and what went wrong, the library's text kept after it in
// brackets; the text as it is when it names nothing known.
std::string TlsFailureText(const std::string& libraryText);
