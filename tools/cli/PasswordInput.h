// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The password of a site to save, never from the command line, where other users can
// read it: asked twice on the terminal without echo, or the first line of standard input.
#include <QString>

// On a terminal: asked for site, twice, without echo; both must agree. Otherwise, with
// fromStandardInput, standard input's first line. Raises CliError (usage) when there is
// no terminal to ask on and fromStandardInput is not set, or when the answers differ.
QString ReadSitePassword(const std::string& site, bool fromStandardInput);
