// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the output pane's lines arrived, kept per run of lines, not per line: the lines
// of one call (a reply's lines that came together) share their time, and so do later
// ones within the same millisecond. A run costs 16 bytes, however many lines it holds,
// so a fast reply of millions of lines adds next to nothing to the pane's memory.
#include <cstdint>
#include <deque>
#include <optional>

class LineTimes {
public:
    void clear() { runs_.clear(); }
    // The lines from id on came at msecs (since the epoch), up to the next run's.
    void note(std::uint64_t id, std::int64_t msecs);
    // The lines before id are gone.
    void dropBefore(std::uint64_t id);
    // When line id came; nothing for a line older than every run.
    std::optional<std::int64_t> at(std::uint64_t id) const;
    std::size_t runs() const { return runs_.size(); }

private:
    struct Run {
        std::uint64_t firstId;
        std::int64_t msecs;
    };
    std::deque<Run> runs_;
};
