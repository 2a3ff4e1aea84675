// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How one status text of the FTP client becomes a line of the output pane.
#include <string>
#include <string_view>

// A trimmed status text that is the server's bare goodbye code and nothing else.
inline bool IsBareGoodbye(std::string_view trimmed) {
    return trimmed == "221";
}

namespace status_trim {
inline bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

inline std::string_view TrimFront(std::string_view status) {
    // An escape that starts a colour code is text: the pane draws the code as a colour.
    while (!status.empty() && IsBlankOrControl(status.front()) && !status.starts_with("\x1b["))
        status.remove_prefix(1);
    return status;
}

inline std::string_view TrimBack(std::string_view status) {
    while (!status.empty() && IsBlankOrControl(status.back()))
        status.remove_suffix(1);
    return status;
}
} // namespace status_trim

// The text without leading and trailing blanks and control characters (a reply line
// arrives with its CR LF), except an escape that starts a colour code; a view into status.
// Inline: the pane's every received line is trimmed.
inline std::string_view TrimStatus(std::string_view status) {
    return status_trim::TrimBack(status_trim::TrimFront(status));
}

// Trims status texts as TrimStatus does, where a line too long for the client comes as
// several texts: such a line is trimmed as a whole, once, not piece by piece.
class StatusTrim {
public:
    struct Part {
        bool joins = false;    // goes on with the line the last text began
        std::string_view held; // blanks that ended the last piece, now known to be inside the line
        std::string_view text; // what to show of this text, after held
        bool bareGoodbye = false;
    };
    // joins: status goes on with the line of the last status text; continues: the line
    // goes on in the next one. The views last until the next call.
    // Inline for a whole line, the usual case.
    Part next(std::string_view status, bool joins, bool continues) {
        if ((joins && midLine_) || continues) return nextPiece(status, joins, continues);
        midLine_ = false;
        const std::string_view text = TrimStatus(status);
        return Part{false, {}, text, IsBareGoodbye(text)};
    }

private:
    Part nextPiece(std::string_view status, bool joins, bool continues);

    // Blanks and controls at the end of the pieces so far: the end of the line, unless
    // more text follows. Kept up to the size of a piece; beyond it they are shown.
    std::string held_;
    std::string shownHeld_;
    bool midLine_ = false; // the last text was a piece of a line
    bool begun_ = false;   // something other than blanks was shown of that line
};
