// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved sites as the window keeps them, read from the same store file while a window
// may be running. Reading creates nothing: no store file, no key.
#include <memory>
#include <optional>
#include <string>

class TRegIniFile;

// The accessor on the sites key; nothing when no site was ever saved. Raises CliError
// (usage) for a store that cannot be read.
std::unique_ptr<TRegIniFile> OpenSites();
// The site's name as stored, when a site of that name (letter case ignored) is saved.
std::optional<std::string> StoredSiteName(TRegIniFile& sites, const std::string& name);
