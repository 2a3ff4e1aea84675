// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sites of --sites and --exclude: shell-style patterns ('*' any run of characters,
// '?' one, '[...]' one of a set, with ranges and '!' or '^' for "none of"; '\' takes the
// next character as it is), matched against the stored names as the store matches names,
// without regard to letter case. A name without those characters matches only itself.
#include <string>
#include <vector>

// Windows-1252 bytes, both.
bool MatchesSitePattern(const std::string& pattern, const std::string& name);
// The stored names that patterns match (all of them when there is none), in the order of
// the patterns and, for each, of the store, each once; less those that an exclusion
// matches. Raises CliError (usage) naming a pattern or exclusion that matches nothing.
std::vector<std::string> SelectSites(const std::vector<std::string>& stored,
                                     const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& exclusions);
