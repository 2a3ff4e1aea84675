// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/ValueNotation.h"

namespace {

// Appends line breaks, string literals and hex blocks to the caller's text. AppendString and
// AppendData look at the length first and, from a limit on, use AppendNewLine to put the value on
// lines one level deeper.
constexpr size_t kPieceLength = 64;
constexpr size_t kBytesPerLine = 32;

bool quotable(unsigned char c) {
    // With c unsigned, bytes from 128 up stay inside the quotes.
    return c >= ' ' && c != '\'';
}

void appendCode(std::string& out, unsigned char c) {
    out += '#';
    out += std::to_string(int(c));
}

void appendHex(std::string& out, std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
}

} // namespace

void AppendNewLine(std::string& out, int level) {
    out += "\r\n";
    out.append(size_t(level) * 2, ' ');
}

void AppendString(std::string& out, std::string_view text, int level) {
    if (text.empty()) {
        out += "''";
        return;
    }
    const bool split = text.size() > kPieceLength;
    if (split) AppendNewLine(out, level + 1);
    size_t i = 0;
    size_t lineStart = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (quotable(c)) {
            const size_t runStart = i;
            // The limit counts bytes of the value since lineStart, not quotes or codes written:
            // after ten codes a run takes at most 54.
            while (i < text.size() && quotable(static_cast<unsigned char>(text[i])) &&
                   i - lineStart < kPieceLength)
                ++i;
            out += '\'';
            out.append(text.substr(runStart, i - runStart));
            out += '\'';
        } else {
            appendCode(out, c);
            ++i;
        }
        // Testing i against the size keeps " +" off the last piece: 128 characters give two pieces
        // and one " +".
        if (split && i - lineStart >= kPieceLength && i < text.size()) {
            out += " +";
            AppendNewLine(out, level + 1);
            lineStart = i;
        }
    }
}

void AppendData(std::string& out, std::string_view bytes, int level) {
    out += '{';
    // 31 bytes stay beside the brace; 33 take two lines, the second with one byte.
    const bool multiLine = bytes.size() >= kBytesPerLine;
    for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
        if (multiLine) AppendNewLine(out, level + 1);
        appendHex(out, bytes.substr(at, kBytesPerLine));
    }
    out += '}';
}
