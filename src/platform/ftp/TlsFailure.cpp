// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ftp/TlsFailure.h"

namespace {

// The reasons OpenSSL gives, as it spells them, and what they mean to the user.
const struct Reason {
    // Looked for as a case-sensitive substring anywhere in the library's text, so a fragment
    // without the error code in front is enough.
    const char* library;
    const char* words;
} kReasons[] = {
    {"wrong version number",
     "the server did not answer in TLS; it may speak plain FTP on this port, or want the other kind of TLS "
     "(Explicit or Implicit)"},
    {"unsupported protocol", "the server offers only a TLS version too old to be safe"},
    {"alert protocol version", "the server and this computer have no TLS version in common"},
    {"no protocols available", "the server and this computer have no TLS version in common"},
    {"no shared cipher", "the server and this computer agree on no cipher"},
    {"handshake failure", "the server and this computer agree on no cipher or key exchange"},
    {"dh key too small", "the server's key exchange is too weak to trust"},
    {"unexpected eof", "the server closed the connection during the TLS handshake"},
    {"packet length too long", "the server sent something that is not TLS"},
    {"record layer failure", "the server sent something that is not TLS"},
};

} // namespace

// A text ending in "wrong version number" comes back as the prefix, the words of the first entry,
// then the whole original in brackets.
std::string TlsFailureText(const std::string& libraryText) {
    // The first matching entry wins, so order counts if a text ever holds two of the fragments.
    for (const Reason& reason : kReasons)
        if (libraryText.find(reason.library) != std::string::npos)
            return std::string("TLS handshake failed: ") + reason.words + " (" + libraryText + ")";
    // No entry matched, as with an empty text: it goes back unchanged, without the prefix.
    return libraryText;
}
