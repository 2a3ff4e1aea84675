// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr std::size_t kMaxParams = 32;

bool isC1Byte(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool isControl(unsigned char c, AnsiBytes bytes) {
    return c < 0x20 || c == 0x7F || (bytes == AnsiBytes::SingleByte && isC1Byte(c));
}

// Numbers of an SGR sequence; an empty one counts as 0. Both ';' and ':' separate, so
// "38:5:n" reads as "38;5;n".
std::vector<int> sgrParams(std::string_view params) {
    std::vector<int> numbers{0};
    for (char c : params) {
        if (c == ';' || c == ':') {
            if (numbers.size() == kMaxParams) break;
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 99999);
        }
    }
    return numbers;
}

// 38/48: "5;n" picks a palette entry, "2;r;g;b" a colour. Returns the parameters used.
std::size_t extendedColor(const std::vector<int>& p, std::size_t at, AnsiColor& color) {
    if (at + 1 < p.size() && p[at] == 5) {
        if (p[at + 1] <= 255) color = {AnsiColor::Indexed, std::uint32_t(p[at + 1])};
        return 2;
    }
    if (at + 3 < p.size() && p[at] == 2) {
        const auto channel = [&](std::size_t i) { return std::uint32_t(std::min(p[i], 255)); };
        color = {AnsiColor::Rgb, channel(at + 1) << 16 | channel(at + 2) << 8 | channel(at + 3)};
        return 4;
    }
    return p.size() - at; // a malformed colour spoils the rest of the sequence
}

// The codes that pass, to the pane and to a terminal alike: colour and weight only.
// Conceal, blink, reverse and the rest would let a server hide or disguise later lines.
bool allowedSgr(int code) {
    return (code >= 0 && code <= 4) || (code >= 22 && code <= 24) || (code >= 30 && code <= 37) ||
           code == 39 || (code >= 40 && code <= 47) || code == 49 || (code >= 90 && code <= 97) ||
           (code >= 100 && code <= 107);
}

// The codes of an SGR sequence that pass, in order, each with its own parameters (38/48
// with theirs); a malformed colour drops the rest of the sequence, as a terminal does.
std::vector<int> allowedSgrParams(const std::vector<int>& p) {
    std::vector<int> kept;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i];
        if (code == 38 || code == 48 || code == 58) {
            AnsiColor color;
            const std::size_t used = extendedColor(p, i + 1, color);
            if (color.kind == AnsiColor::Default) break;
            // The underline's colour takes its parameters with it.
            if (code != 58) {
                const std::uint32_t v = color.value;
                if (color.kind == AnsiColor::Indexed)
                    kept.insert(kept.end(), {code, 5, int(v)});
                else
                    kept.insert(kept.end(), {code, 2, int(v >> 16), int(v >> 8 & 0xFF), int(v & 0xFF)});
            }
            i += used;
        } else if (allowedSgr(code)) {
            kept.push_back(code);
        }
    }
    return kept;
}

void applySgr(const std::vector<int>& p, AnsiStyle& style) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i];
        if (code == 0) {
            style = AnsiStyle{};
        } else if (code == 1) {
            style.bold = true;
        } else if (code == 22) {
            style.bold = false;
        } else if (code >= 30 && code <= 37) {
            style.foreground = {AnsiColor::Indexed, std::uint32_t(code - 30)};
        } else if (code >= 90 && code <= 97) {
            style.foreground = {AnsiColor::Indexed, std::uint32_t(code - 90 + 8)};
        } else if (code == 39) {
            style.foreground = {};
        } else if (code >= 40 && code <= 47) {
            style.background = {AnsiColor::Indexed, std::uint32_t(code - 40)};
        } else if (code >= 100 && code <= 107) {
            style.background = {AnsiColor::Indexed, std::uint32_t(code - 100 + 8)};
        } else if (code == 49) {
            style.background = {};
        } else if (code == 38 || code == 48) {
            i += extendedColor(p, i + 1, code == 38 ? style.foreground : style.background);
        }
    }
}

// The sequence a terminal is given for the kept codes: none when nothing is kept.
std::string sgrSequence(const std::vector<int>& kept) {
    if (kept.empty()) return {};
    std::string sequence = "\x1b[";
    for (std::size_t i = 0; i < kept.size(); ++i)
        sequence += (i ? ";" : "") + std::to_string(kept[i]);
    return sequence + 'm';
}

bool inRange(char c, unsigned char low, unsigned char high) {
    const unsigned char b = static_cast<unsigned char>(c);
    return b >= low && b <= high;
}

// The index of the first byte from i on that lies outside low..high.
std::size_t skipRange(std::string_view line, std::size_t i, unsigned char low, unsigned char high) {
    while (i < line.size() && inRange(line[i], low, high))
        ++i;
    return i;
}

// Only numbers and their separators: a private sequence that happens to end in 'm'
// ("ESC [ > 4 ; 2 m" sets a keyboard mode) is no colour, and never reaches a terminal.
bool plainSgrParams(std::string_view params) {
    return params.find_first_not_of("0123456789;:") == std::string_view::npos;
}

// Walks one escape sequence starting at line[at] == ESC; returns the index after it.
// An SGR sequence changes style and, when it is a plain one, gives the sequence of its
// allowed codes in sgr. A sequence cut off by the line's end runs to the end.
std::size_t skipEscape(std::string_view line, std::size_t at, AnsiStyle& style, std::string& sgr) {
    std::size_t i = at + 1;
    if (i == line.size()) return i;
    const unsigned char kind = static_cast<unsigned char>(line[i++]);
    if (kind == '[') {
        const std::size_t params = i;
        i = skipRange(line, i, 0x20, 0x3F);
        if (i == line.size()) return i;
        if (!inRange(line[i], 0x40, 0x7E)) return i; // broken off; the byte is read anew
        if (line[i] == 'm') {
            const std::vector<int> kept = allowedSgrParams(sgrParams(line.substr(params, i - params)));
            applySgr(kept, style);
            if (plainSgrParams(line.substr(params, i - params))) sgr = sgrSequence(kept);
        }
        return i + 1;
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        // A string (title, device control) up to BEL or ESC backslash.
        for (; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == kBel) return i + 1;
            if (c == kEsc) return i + 1 < line.size() && line[i + 1] == '\\' ? i + 2 : i;
        }
        return i;
    }
    // ESC, intermediates 0x20..0x2F, one final byte.
    i = skipRange(line, i - 1, 0x20, 0x2F);
    if (i < line.size() && inRange(line[i], 0x30, 0x7E)) ++i;
    return i;
}

class ShownText {
public:
    ShownText(std::vector<AnsiRun>* runs, AnsiBytes bytes) : runs_(runs), bytes_(bytes) {
        if (runs_) runs_->clear();
    }

    void put(std::string_view piece) {
        if (piece.empty()) return;
        mark(piece.size());
        text_ += piece;
        for (char c : piece)
            if (bytes_ == AnsiBytes::SingleByte || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
    }
    void tab() { put(std::string(kAnsiTabStop - column_ % kAnsiTabStop, ' ')); }
    // A colour sequence passed on: it takes no column and no run.
    void sgr(std::string_view sequence) { text_ += sequence; }
    AnsiStyle& style() { return style_; }
    std::string take() { return std::move(text_); }

private:
    void mark(std::size_t length) {
        if (!runs_) return;
        if (!runs_->empty() && runs_->back().style == style_) {
            runs_->back().length += length;
        } else {
            runs_->push_back({text_.size(), length, style_});
        }
    }

    std::vector<AnsiRun>* runs_;
    AnsiBytes bytes_;
    AnsiStyle style_;
    std::string text_;
    std::size_t column_ = 0;
};

} // namespace

// Every received line passes here: the quick test passes over most, and reads byte by
// byte only the blocks that may hold a control.
bool HasAnsiControls(std::string_view line, AnsiBytes bytes) {
    return MayHoldAnsiControls(line, bytes, [bytes](std::string_view part) {
        return std::any_of(part.begin(), part.end(),
                           [bytes](char c) { return isControl(static_cast<unsigned char>(c), bytes); });
    });
}

namespace {

// The one walk over a line for the pane and the terminal alike.
std::string shownText(std::string_view line, std::vector<AnsiRun>* runs, AnsiBytes bytes, bool keepSgr) {
    ShownText shown(runs, bytes);
    std::size_t plain = 0; // start of the bytes not yet put
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!isControl(c, bytes)) {
            ++i;
            continue;
        }
        shown.put(line.substr(plain, i - plain));
        if (c == kEsc) {
            std::string sgr;
            const std::size_t end = skipEscape(line, i, shown.style(), sgr);
            if (keepSgr) shown.sgr(sgr);
            i = end;
        } else {
            if (c == '\t') shown.tab();
            ++i;
        }
        plain = i;
    }
    shown.put(line.substr(plain));
    return shown.take();
}

} // namespace

std::string AnsiShownText(std::string_view line, std::vector<AnsiRun>* runs, AnsiBytes bytes) {
    return shownText(line, runs, bytes, false);
}

std::string AnsiTerminalText(std::string_view line, AnsiBytes bytes) {
    return shownText(line, nullptr, bytes, true);
}

std::size_t AnsiCutOffTail(std::string_view piece) {
    // No escape holds another ESC (a string ends at one), so only the last can be cut off;
    // it is, when one more byte would still belong to it.
    const std::size_t at = piece.rfind(char(kEsc));
    if (at == std::string_view::npos) return 0;
    const std::string probe = std::string(piece.substr(at)) + 'X';
    AnsiStyle style;
    std::string sgr;
    return skipEscape(probe, 0, style, sgr) == probe.size() ? piece.size() - at : 0;
}
