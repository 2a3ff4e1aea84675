// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A registry file that cannot be read: the line it went wrong on and why.
#include <stdexcept>
#include <string>

class RegFileError : public std::runtime_error {
public:
    RegFileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};
