// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The characters of a registry file, decoded as they are read: UTF-16LE after its byte
// order mark, UTF-8 with or without one, and Windows-1252 for a file that begins
// "REGEDIT4" without a mark. A line ends at LF; the CR of a CR LF is dropped.
#include <QByteArray>
#include <optional>

class QIODevice;

class RegFileText {
public:
    explicit RegFileText(QIODevice& in);

    // The next character without taking it; none at the end of the file. Raises
    // RegFileError for bytes that are not valid in the file's encoding, or cannot be read.
    std::optional<char32_t> peek();
    std::optional<char32_t> take();
    // The line of the character Peek shows, from 1.
    int line() const { return line_; }

private:
    enum class Encoding { Utf8, Utf16, Win1252 };
    std::optional<char32_t> decode();
    std::optional<char32_t> nextChar();
    int nextByte();
    [[noreturn]] void invalid() const;

    QIODevice& in_;
    Encoding encoding_ = Encoding::Utf8;
    QByteArray chunk_;
    qint64 size_ = 0;
    qint64 pos_ = 0;
    // A character decoded ahead, and the one after a lone CR; "none" is the file's end.
    std::optional<std::optional<char32_t>> peeked_;
    std::optional<std::optional<char32_t>> pending_;
    int line_ = 1;
};
