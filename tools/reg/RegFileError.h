// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A registry file that cannot be read: the line it went wrong on and why.
#include "platform/system/Exception.h"

#include <string>

// Message() is the whole text, zero bytes of the line it quotes included.
class RegFileError : public Exception {
public:
    RegFileError(int line, const std::string& message) : Exception(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};
