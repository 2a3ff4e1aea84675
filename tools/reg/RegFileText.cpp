// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFileText.h"

#include "RegFileError.h"
#include "platform/system/Win1252.h"

#include <QIODevice>

namespace {

// Read in pieces of this size, so a file of any size costs this much of it in memory.
constexpr qint64 kChunkBytes = 64 * 1024;

} // namespace

RegFileText::RegFileText(QIODevice& in) : in_(in) {
    const QByteArray start = in_.peek(8);
    if (start.startsWith("\xFF\xFE")) {
        encoding_ = Encoding::Utf16;
        in_.skip(2);
    } else if (start.startsWith("\xFE\xFF")) {
        throw RegFileError(1, "big-endian UTF-16 files are not supported");
    } else if (start.startsWith("\xEF\xBB\xBF")) {
        in_.skip(3);
    } else if (start.startsWith("REGEDIT4")) {
        encoding_ = Encoding::Win1252;
    }
}

void RegFileText::invalid() const {
    throw RegFileError(line_, "the text is not valid in the file's encoding");
}

// -1 at the end of the file.
int RegFileText::nextByte() {
    if (pos_ == size_) {
        chunk_.resize(kChunkBytes);
        size_ = in_.read(chunk_.data(), kChunkBytes);
        pos_ = 0;
        if (size_ < 0) throw RegFileError(line_, "cannot read it: " + in_.errorString().toStdString());
        if (size_ == 0) return -1;
    }
    return static_cast<unsigned char>(chunk_[pos_++]);
}

std::optional<char32_t> RegFileText::decode() {
    const int first = nextByte();
    if (first < 0) return std::nullopt;
    switch (encoding_) {
    case Encoding::Win1252:
        return charOfByte(static_cast<unsigned char>(first));
    case Encoding::Utf16: {
        const auto unit = [&](int low) {
            const int high = nextByte();
            if (high < 0) throw RegFileError(line_, "a UTF-16 file must hold an even number of bytes");
            return char32_t(low | high << 8);
        };
        const char32_t c = unit(first);
        if (c < 0xD800 || c > 0xDFFF) return c;
        const int next = c < 0xDC00 ? nextByte() : -1;
        const char32_t low = next < 0 ? 0 : unit(next);
        if (low < 0xDC00 || low > 0xDFFF) invalid();
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    case Encoding::Utf8:
        break;
    }
    if (first < 0x80) return char32_t(first);
    // The lead byte gives the length; each length has its smallest value, so no
    // character has two spellings, and surrogates and values past U+10FFFF are refused.
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4) invalid();
    char32_t c = char32_t(first) & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const int next = nextByte();
        if (next < 0 || (next & 0xC0) != 0x80) invalid();
        c = c << 6 | char32_t(next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) invalid();
    return c;
}

std::optional<char32_t> RegFileText::nextChar() {
    if (!pending_) return decode();
    const std::optional<char32_t> c = *pending_;
    pending_.reset();
    return c;
}

std::optional<char32_t> RegFileText::peek() {
    if (!peeked_) {
        std::optional<char32_t> c = nextChar();
        if (c == U'\r') {
            // Only the CR of a CR LF is dropped; the character after a lone one waits.
            const std::optional<char32_t> next = nextChar();
            if (next == U'\n')
                c = next;
            else
                pending_ = next;
        }
        peeked_ = c;
    }
    return *peeked_;
}

std::optional<char32_t> RegFileText::take() {
    const std::optional<char32_t> c = peek();
    peeked_.reset();
    if (c == U'\n') ++line_;
    return c;
}
