// SPDX-License-Identifier: GPL-3.0-or-later
#include "SitePattern.h"

#include "CliError.h"
#include "CliText.h"
#include "platform/registry/RegistryNames.h"

#include <algorithm>
#include <optional>

namespace {

// A name in the store's folded form: one UTF-16 unit a byte, letters in capitals.
std::u16string folded(const std::string& name) {
    const std::string key = FoldName(name);
    std::u16string units(key.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t((static_cast<unsigned char>(key[2 * i]) << 8) |
                            static_cast<unsigned char>(key[2 * i + 1]));
    return units;
}

// Whether the set that starts at pattern[at] (just after '[') holds c; at is left past
// its ']'. Nothing when the set has no ']': the '[' is then a character of its own.
std::optional<bool> inSet(const std::u16string& pattern, size_t& at, char16_t c) {
    size_t i = at;
    const bool negated = i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^');
    if (negated) ++i;
    bool found = false;
    // A ']' first is one of the set.
    for (bool first = true; i < pattern.size() && (first || pattern[i] != u']'); first = false) {
        char16_t low = pattern[i++];
        if (low == u'\\' && i < pattern.size()) low = pattern[i++];
        char16_t high = low;
        if (i + 1 < pattern.size() && pattern[i] == u'-' && pattern[i + 1] != u']') {
            high = pattern[i + 1];
            i += 2;
        }
        found = found || (low <= c && c <= high);
    }
    if (i >= pattern.size()) return std::nullopt;
    at = i + 1;
    return found != negated;
}

bool matches(const std::u16string& pattern, size_t p, const std::u16string& name, size_t n) {
    while (p < pattern.size()) {
        const char16_t c = pattern[p];
        if (c == u'*') {
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            for (size_t rest = n; rest <= name.size(); ++rest)
                if (matches(pattern, p, name, rest)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (c == u'?') {
            ++p;
        } else if (c == u'[') {
            size_t after = p + 1;
            const std::optional<bool> in = inSet(pattern, after, name[n]);
            if (in && !*in) return false;
            if (!in && name[n] != u'[') return false;
            p = in ? after : p + 1;
        } else {
            const char16_t literal = c == u'\\' && p + 1 < pattern.size() ? pattern[++p] : c;
            if (name[n] != literal) return false;
            ++p;
        }
        ++n;
    }
    return n == name.size();
}

[[noreturn]] void matchesNothing(const std::string& option, const std::string& pattern) {
    throw CliError(kExitUsage, option + " '" + ShownText(pattern) +
                                   "': no saved site matches it (zefrun-cli list shows them)");
}

} // namespace

bool MatchesSitePattern(const std::string& pattern, const std::string& name) {
    return matches(folded(pattern), 0, folded(name), 0);
}

std::vector<std::string> SelectSites(const std::vector<std::string>& stored,
                                     const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& exclusions) {
    std::vector<std::string> names = patterns.empty() ? stored : std::vector<std::string>();
    for (const std::string& pattern : patterns) {
        bool any = false;
        for (const std::string& name : stored) {
            if (!MatchesSitePattern(pattern, name)) continue;
            any = true;
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        if (!any) matchesNothing("--sites", pattern);
    }
    for (const std::string& exclusion : exclusions) {
        const auto excluded = [&](const std::string& name) { return MatchesSitePattern(exclusion, name); };
        if (std::none_of(stored.begin(), stored.end(), excluded)) matchesNothing("--exclude", exclusion);
        names.erase(std::remove_if(names.begin(), names.end(), excluded), names.end());
    }
    return names;
}
