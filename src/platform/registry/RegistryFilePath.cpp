// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegIniFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// An unset variable and one set to nothing both come back as an empty text, so callers test for
// empty alone.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME wins over the user database; with neither, the path starts at the working directory.
std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : ".";
}

} // namespace

// With HOME=/home/u and the other two variables unset, this gives
// /home/u/.config/zefrun/registry.db.
std::string RegistryFilePath() {
    const std::string file = environment("ZEFRUN_REGISTRY");
    if (!file.empty()) return file;
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (config.empty() || config.front() != '/') config = homeFolder() + "/.config";
    return config + "/zefrun/registry.db";
}
