// SPDX-License-Identifier: GPL-3.0-or-later
// The reply framer fed in pieces whose sizes (and runs of one byte, to reach the line cap
// from a short input) come from the input: every byte is handed on once and in order, no
// status text is longer than the cap, a text is cut only at a line end or at the cap, and
// the pieces of a cut line say so.
#include "platform/ftp/ReplyFramer.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Pulls every status text the framer has; checks each against what was fed. piece: the
// last text handed on was a piece of a longer line.
void drain(ReplyFramer& framer, const std::string& fed, std::size_t& handed, bool& piece) {
    while (auto lines = framer.next()) {
        // Read in place, so a view past the framer's bytes is caught.
        const std::string_view run = lines->text;
        require(!lines->ends.empty() && lines->ends.back() == run.size());
        require(lines->joins == piece);
        require(!lines->piece || (lines->ends.size() == 1 && run.size() == ReplyFramer::kMaxLine));
        require(!lines->piece || !lines->completes);
        for (std::size_t i = 0, from = 0; i < lines->ends.size(); from = lines->ends[i++]) {
            require(lines->ends[i] > from);
            const std::string_view text = run.substr(from, lines->ends[i] - from);
            require(text.size() <= ReplyFramer::kMaxLine);
            require(text.back() == '\n' || lines->piece);
            require(text.find('\n') == text.size() - 1 || text.find('\n') == std::string_view::npos);
        }
        require(!lines->completes || lines->completes->code >= 0);
        require(std::string_view(fed).substr(handed, run.size()) == run);
        handed += run.size();
        piece = lines->piece;
    }
    require(handed + framer.pending() == fed.size());
    require(framer.pending() < ReplyFramer::kMaxLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    ReplyFramer framer;
    std::string fed;
    std::size_t handed = 0;
    bool cut = false;
    // Bounds what one input can make the framer hold, so a slow input is a finding.
    constexpr std::size_t kMaxFed = 8 * ReplyFramer::kMaxLine;
    while (input.remaining_bytes() > 0 && fed.size() - handed < kMaxFed) {
        const uint8_t op = input.ConsumeIntegral<uint8_t>();
        if (op == 0xFF) {
            framer.clear();
            fed.clear();
            handed = 0;
            cut = false;
            continue;
        }
        // Each piece in an allocation of its own size, so a read past it is caught.
        std::vector<char> piece;
        if (op & 0x80) {
            const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(1, 2 * ReplyFramer::kMaxLine);
            piece.assign(count, char(input.ConsumeIntegral<uint8_t>()));
        } else {
            piece = input.ConsumeBytes<char>(op);
        }
        fed.append(piece.data(), piece.size());
        framer.feed(std::string_view(piece.data(), piece.size()));
        if (input.ConsumeBool()) drain(framer, fed, handed, cut);
    }
    drain(framer, fed, handed, cut);
    return 0;
}
