// SPDX-License-Identifier: GPL-3.0-or-later
// A failed TLS handshake told in words, with the library's own text kept for whoever
// looks further.
#include "platform/ftp/TlsFailure.h"

#include <gtest/gtest.h>

TEST(TlsFailure, NamesTheLibrarysReasonsInWords) {
    const std::string prefix = "Error during SSL handshake: error:0A000000:SSL routines::";
    const struct {
        const char* reason;
        const char* words;
    } cases[] = {
        {"wrong version number", "the server did not answer in TLS;"},
        {"unsupported protocol", "a TLS version too old to be safe"},
        {"tlsv1 alert protocol version", "no TLS version in common"},
        {"no shared cipher", "agree on no cipher"},
        {"sslv3 alert handshake failure", "agree on no cipher or key exchange"},
        {"dh key too small", "key exchange is too weak to trust"},
        {"unexpected eof while reading", "closed the connection during the TLS handshake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string text = TlsFailureText(prefix + c.reason);
        EXPECT_EQ(text.rfind("TLS handshake failed: the ", 0), 0u) << text;
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
        EXPECT_NE(text.find("(" + prefix + c.reason + ")"), std::string::npos) << text;
    }
    // What it does not know stays as the library said it.
    EXPECT_EQ(TlsFailureText("The remote host closed the connection"),
              "The remote host closed the connection");
}
