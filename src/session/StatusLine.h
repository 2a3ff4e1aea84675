// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How one status text of the FTP client becomes a line of the output pane.
#include <string_view>

// The text without leading and trailing blanks and control characters (a reply line
// arrives with its CR LF), except an escape that starts a colour code; a view into status.
std::string_view TrimStatus(std::string_view status);
// A trimmed status text that is the server's bare goodbye code and nothing else.
bool IsBareGoodbye(std::string_view trimmed);
