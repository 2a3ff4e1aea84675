// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/StatusLine.h"

namespace {
// Held blanks beyond this are shown: what the trim keeps back stays bounded.
constexpr std::size_t kMaxHeld = 64 * 1024;
} // namespace

using status_trim::TrimBack;
using status_trim::TrimFront;

StatusTrim::Part StatusTrim::nextPiece(std::string_view status, bool joins, bool continues) {
    const bool goesOn = joins && midLine_;
    midLine_ = continues;
    if (!goesOn) {
        held_.clear();
        begun_ = false;
    }
    const std::string_view text = begun_ ? status : TrimFront(status);
    const std::string_view kept = TrimBack(text);
    // The blanks at the end of a piece end the line only if nothing follows them.
    const std::string_view blanks = continues ? text.substr(kept.size()) : std::string_view();
    begun_ = begun_ || !kept.empty();
    Part part{goesOn, {}, kept, false};
    const bool tooMany = held_.size() + blanks.size() > kMaxHeld;
    if (tooMany) part.text = text;
    if (!part.text.empty() && !held_.empty()) {
        shownHeld_.swap(held_);
        held_.clear();
        part.held = shownHeld_;
    }
    if (!tooMany) held_.append(blanks);
    return part;
}
