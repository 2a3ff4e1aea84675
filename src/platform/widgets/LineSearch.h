// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds a text in the shown text of a LineStore's lines: what the pane draws, without
// colour codes. Windows-1252 lines are searched as bytes, without making a QString,
// so a pass over a million lines stays well under a second.
#include "platform/widgets/LineStore.h"

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineSearch {
public:
    // An empty needle matches nothing.
    void setNeedle(const QString& needle, bool matchCase);
    bool active() const { return !needle_.isEmpty(); }
    int needleLength() const { return int(needle_.size()); }

    // Columns of the shown text where a match starts, left to right, not overlapping.
    std::vector<int> matchesIn(const LineStore::Line& line) const;
    std::size_t countIn(const LineStore::Line& line) const;

    // A line of Windows-1252 text without controls, which is searched as its bytes: many
    // such lines can be searched as one run of bytes.
    static bool isPlain(const LineStore::Line& line) { return !line.utf8 && !line.controls; }
    // The bytes of such a run as they are searched (folded unless case matters); a view
    // into the search's own buffer or into run.
    std::string_view searchable(std::string_view run) const;
    // The needle as searched in those bytes; empty when no such run can hold a match.
    std::string_view plainNeedle() const {
        return bytesUsable_ ? std::string_view(bytes_) : std::string_view();
    }

private:
    template <class Found> void forEach(const LineStore::Line& line, Found found) const;

    QString needle_;
    bool matchCase_ = false;
    bool bytesUsable_ = false; // the needle has Windows-1252 bytes
    std::string bytes_;        // the needle's bytes, folded unless matchCase_
    mutable std::string shown_, folded_;
};
