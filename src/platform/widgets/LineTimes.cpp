// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineTimes.h"

#include <algorithm>

void LineTimes::note(std::uint64_t id, std::int64_t msecs) {
    if (!runs_.empty() && (runs_.back().msecs == msecs || runs_.back().firstId == id)) {
        // The same millisecond goes on with its run; a run that got no line takes the new time.
        if (runs_.back().firstId == id) runs_.back().msecs = msecs;
        return;
    }
    runs_.push_back({id, msecs});
}

void LineTimes::dropBefore(std::uint64_t id) {
    while (runs_.size() > 1 && runs_[1].firstId <= id)
        runs_.pop_front();
}

std::optional<std::int64_t> LineTimes::at(std::uint64_t id) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), id,
                                        [](std::uint64_t i, const Run& r) { return i < r.firstId; });
    if (after == runs_.begin()) return std::nullopt;
    return std::prev(after)->msecs;
}
