// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's ANSI colour parser on arbitrary lines, read both as Windows-1252 and as
// UTF-8: the shown text holds no control byte and differs from the line only when the
// line held one, it is shown again unchanged, its bytes other than a tab's blanks come
// from the line in order, and the runs cover it end to end, each non-empty, in a valid
// colour and in another style than the run before. The tail a reader of pieces holds back
// begins with an escape, and the line shows the same without it. The terminal's text
// shows as the shown text, and every escape in it is an SGR sequence of allowed codes.
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool validColor(const AnsiColor& color) {
    switch (color.kind) {
    case AnsiColor::Default:
        return color.value == 0;
    case AnsiColor::Indexed:
        return color.value <= 255;
    case AnsiColor::Rgb:
        return color.value <= 0xFFFFFF;
    }
    return false;
}

// Every byte of shown but a blank is the next such byte of line.
bool keptInOrder(std::string_view shown, std::string_view line) {
    std::size_t at = 0;
    for (char c : shown) {
        if (c == ' ') continue;
        at = line.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

void checkRuns(const std::vector<AnsiRun>& runs, const std::string& shown) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const AnsiRun& run = runs[i];
        require(run.begin == end && run.length > 0);
        require(validColor(run.style.foreground) && validColor(run.style.background));
        require(i == 0 || !(runs[i - 1].style == run.style));
        end += run.length;
    }
    require(end == shown.size());
}

bool allowedCode(int code) {
    return (code >= 0 && code <= 4) || (code >= 22 && code <= 24) || (code >= 30 && code <= 37) ||
           code == 39 || (code >= 40 && code <= 47) || code == 49 || (code >= 90 && code <= 97) ||
           (code >= 100 && code <= 107);
}

// The codes of the SGR sequence at text[at] (an ESC), checked; the index after it.
std::size_t checkSgr(const std::string& text, std::size_t at) {
    require(text.compare(at, 2, "\x1b[") == 0);
    const std::size_t end = text.find('m', at);
    require(end != std::string::npos);
    std::vector<int> codes{0};
    for (std::size_t i = at + 2; i < end; ++i) {
        const char c = text[i];
        require(c == ';' || (c >= '0' && c <= '9'));
        if (c == ';')
            codes.push_back(0);
        else
            codes.back() = std::min(codes.back() * 10 + (c - '0'), 100000);
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == 38 || codes[i] == 48) {
            require(i + 1 < codes.size() && (codes[i + 1] == 5 || codes[i + 1] == 2));
            const std::size_t values = codes[i + 1] == 5 ? 1 : 3;
            require(i + 1 + values < codes.size());
            for (std::size_t v = 0; v < values; ++v)
                require(codes[i + 2 + v] <= 255);
            i += 1 + values;
        } else {
            require(allowedCode(codes[i]));
        }
    }
    return end + 1;
}

void checkTerminal(std::string_view line, AnsiBytes bytes, const std::string& shown) {
    const std::string terminal = AnsiTerminalText(line, bytes);
    require(AnsiShownText(terminal, nullptr, bytes) == shown);
    for (std::size_t at = terminal.find('\x1b'); at != std::string::npos; at = terminal.find('\x1b', at))
        at = checkSgr(terminal, at);
}

void check(std::string_view line, AnsiBytes bytes) {
    std::vector<AnsiRun> runs;
    const std::string shown = AnsiShownText(line, &runs, bytes);
    require(AnsiShownText(line, nullptr, bytes) == shown);
    require(!HasAnsiControls(shown, bytes));
    require(HasAnsiControls(line, bytes) == (shown != line));
    require(AnsiShownText(shown, nullptr, bytes) == shown);
    require(shown.size() <= line.size() * kAnsiTabStop);
    require(keptInOrder(shown, line));
    checkRuns(runs, shown);
    checkTerminal(line, bytes, shown);
    const std::size_t tail = AnsiCutOffTail(line);
    require(tail <= line.size());
    require(tail == 0 || line[line.size() - tail] == '\x1b');
    require(AnsiShownText(line.substr(0, line.size() - tail), nullptr, bytes) == shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    check(line, AnsiBytes::SingleByte);
    check(line, AnsiBytes::Utf8);
    return 0;
}
