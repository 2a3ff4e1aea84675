// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status texts of the FTP client handed on together: the lines of a reply that arrived
// at once, in order, each with its line end; or one text of its own (a command's echo,
// "Disconnected"). A line too long for the client's guard comes in pieces, each in a
// call of its own: continues() says that the rest of the last text follows, joins() that
// the first text is such a rest. Each call says where its texts come from.
#include <cstddef>
#include <span>
#include <string_view>

class TStatusLines {
public:
    // Received from the server, the echo of a line sent, or the client's own word.
    enum class Source { Received, Sent, Notice };

    // One text.
    explicit TStatusLines(std::string_view text, Source source = Source::Notice)
        : bytes_(text), one_{text.size()}, ends_(one_), source_(source) {}
    // Received texts that end at ends in bytes, one after another.
    TStatusLines(std::string_view bytes, std::span<const std::size_t> ends, bool joins, bool continues)
        : bytes_(bytes), ends_(ends), joins_(joins), continues_(continues) {}
    TStatusLines(const TStatusLines&) = delete;
    TStatusLines& operator=(const TStatusLines&) = delete;

    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends_[i - 1];
        return bytes_.substr(from, ends_[i] - from);
    }
    // The first text goes on with the line the last status text began.
    bool joins() const { return joins_; }
    // The last text is a piece of a line whose rest comes in the next status texts.
    bool continues() const { return continues_; }
    Source source() const { return source_; }

private:
    std::string_view bytes_;
    std::size_t one_[1] = {};
    std::span<const std::size_t> ends_;
    bool joins_ = false;
    bool continues_ = false;
    Source source_ = Source::Received;
};
