// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's ANSI colour parser on arbitrary lines, read both as Windows-1252 and as
// UTF-8: the shown text holds no control byte and differs from the line only when the
// line held one, it is shown again unchanged, its bytes other than a tab's blanks come
// from the line in order, and the runs cover it end to end, each non-empty, in a valid
// colour and in another style than the run before. The tail a reader of pieces holds back
// begins with an escape, and the line shows the same without it.
#include "platform/text/AnsiText.h"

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
