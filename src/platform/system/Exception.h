// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error type of the platform layer: a failure that carries a text.
// Texts are byte strings (Windows-1252), as the program's messages are.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The text whole; what() ends at its first NUL byte, as a C string does.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A failure the user asked for (an operation called off): it ends the handler like any
// other, but no error box tells of it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// Error of a number conversion ("'%s' is not a valid integer value").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
