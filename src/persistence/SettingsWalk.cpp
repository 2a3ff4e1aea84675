// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/SettingsWalk.h"

#include <strings.h>

namespace {

// Flattens chosen properties of nested object text into "name.path=value" entries and collects
// data blocks apart from them. The run method goes from header to header, asks find_ for a target
// and gives the lines up to the next header to component, which picks out the listed properties.
// For these flatten chooses a handler by the last character of the head line; each handler returns
// the index of the first line it did not consume, and collection calls flatten again for its
// items. The lines are views into the caller's text, which must outlive the walk, and component
// must set target_ before an entry is written.
constexpr size_t kMaxValue = 255;

size_t indentOf(std::string_view line) {
    const size_t n = line.find_first_not_of(' ');
    return n == std::string_view::npos ? line.size() : n;
}

std::string_view trimmed(std::string_view line) {
    line.remove_prefix(indentOf(line));
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return line;
}

std::string_view leadingTrimmed(std::string_view line) {
    line.remove_prefix(indentOf(line));
    return line;
}

// The character after the word is checked too, so a property such as "objects" does not pass as a
// header.
bool isHeader(std::string_view line) {
    const std::string_view t = leadingTrimmed(line);
    return t.substr(0, 6) == "object" && (t.size() == 6 || t[6] == ' ');
}

// The first name segment of a property's head line.
std::string firstSegment(std::string_view head) {
    const std::string_view t = leadingTrimmed(head);
    const size_t dot = t.find('.');
    const size_t eq = t.find('=');
    // A dot counts only before the "=": "Font.Name = 'x'" gives "Font", but "Caption = 'a.b'"
    // gives "Caption".
    if (dot != std::string_view::npos && dot < eq) return std::string(t.substr(0, dot));
    return std::string(t.substr(0, t.find(' ')));
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Steps over the line feed; a text that ends with one therefore yields no extra empty
        // line.
        at = end + 1;
    }
    return lines;
}

class Walk {
public:
    Walk(std::string_view text, const TWalkFinder& find) : lines_(splitLines(text)), find_(find) {}

    TFlattenedSettings run() {
        size_t pos = 0;
        while ((pos = nextHeader(pos)) < lines_.size()) {
            const std::string_view t = leadingTrimmed(lines_[pos]);
            // Seven is the length of "object " with its blank, so "object Edit1: TEdit" gives
            // "Edit1"; a bare "object" gives an empty name.
            const std::string_view rest = t.substr(t.size() > 7 ? 7 : t.size());
            const std::optional<TWalkTarget> target = find_(std::string(rest.substr(0, rest.find(':'))));
            // Only the header is passed over, and the search goes on from there, so objects nested
            // in an unwanted one are still offered to find_.
            if (!target) {
                ++pos;
                continue;
            }
            // The next header at any depth ends the range, so a child's properties are never taken
            // for its parent's.
            const size_t end = nextHeader(pos + 1);
            component(*target, pos + 1, end);
            pos = end;
        }
        return std::move(out_);
    }

private:
    size_t nextHeader(size_t from) const {
        while (from < lines_.size() && !isHeader(lines_[from]))
            ++from;
        return from;
    }

    void component(const TWalkTarget& target, size_t begin, size_t end) {
        if (begin >= end) return;
        // The first line sets the level of the component's own properties; deeper lines belong to
        // the property above them and are skipped with it when it is not listed.
        const size_t base = indentOf(lines_[begin]);
        std::vector<std::string> found;
        target_ = &target;
        size_t j = begin;
        while (j < end) {
            const std::string name = firstSegment(lines_[j]);
            if (IsListedName(target.storedProp, name)) {
                j = flatten(j, end, std::string());
                found.push_back(name);
                continue;
            }
            ++j;
            while (j < end && indentOf(lines_[j]) > base)
                ++j;
        }
        // Listed properties the text did not show get a value from the target's callback, if it
        // has one and it returns something. Those in found are passed over, so none is entered
        // twice.
        for (const auto& prop : target.storedProp) {
            if (IsListedName(found, prop) || !target.enumerationValue) continue;
            if (auto value = target.enumerationValue(prop)) entry(prop + "=" + *value);
        }
    }

    void entry(const std::string& text) { out_.entries.push_back(target_->name + "." + text); }

    // Flattens the property whose head line is at j; returns the line after it.
    size_t flatten(size_t j, size_t end, const std::string& prefix) {
        const std::string_view head = trimmed(lines_[j]);
        const size_t eq = head.find(" =");
        const std::string path(head.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : head.substr(eq + 2);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // An opening bracket at the very end means that the content follows on later lines. An
        // empty "Columns = <>" ends in ">" and so is kept as a simple value, "Columns=<>".
        const char last = lines_[j].empty() ? '\0' : lines_[j].back();
        switch (last) {
        case '(':
            return list(j + 1, end, prefix + path);
        case '<':
            return collection(j + 1, end, prefix + path);
        case '{':
            return dataBlock(j + 1, end, prefix, path);
        default:
            return simple(j + 1, end, prefix, path, value, firstSegment(head));
        }
    }

    size_t list(size_t j, size_t end, const std::string& key) {
        for (int n = 0; j < end; ++n, ++j) {
            std::string_view t = leadingTrimmed(lines_[j]);
            // The closing bracket shares the line of the last element, so it is cut off before the
            // entry is written: "'b')" as second element gives "(1)='b'".
            const bool closing = !t.empty() && t.back() == ')';
            if (closing) t.remove_suffix(1);
            entry(key + "(" + std::to_string(n) + ")=" + std::string(t));
            if (closing) return j + 1;
        }
        return j;
    }

    size_t collection(size_t j, size_t end, const std::string& name) {
        if (j >= end) return j;
        // The first line inside names the item word, usually the same for all items; with "item"
        // the second item's Width is entered as "Columns<item(1)>.Width".
        const std::string word(trimmed(lines_[j]));
        int n = 0;
        auto itemPrefix = [&] { return name + "<" + word + "(" + std::to_string(n) + ")>."; };
        std::string prefix = itemPrefix();
        while (j < end) {
            const std::string_view t = trimmed(lines_[j]);
            if (t == "end>") return j + 1;
            if (t == word) {
                ++j;
            } else if (t == "end") {
                // The prefix is a finished string, so it has to be built again once n has moved
                // on.
                ++j;
                ++n;
                prefix = itemPrefix();
            } else {
                j = flatten(j, end, prefix);
            }
        }
        return j;
    }

    size_t dataBlock(size_t j, size_t end, const std::string& prefix, const std::string& path) {
        // The entry holds just the section name, while the lines go to the block of that name;
        // both are built from the same prefix and path, which ties them together.
        TDataBlock block{target_->blockPrefix + prefix + path, {}};
        entry(prefix + path + "{}=" + block.section);
        for (; j < end; ++j) {
            std::string_view t = leadingTrimmed(lines_[j]);
            const bool closing = !t.empty() && t.back() == '}';
            if (closing) t.remove_suffix(1);
            block.lines.emplace_back(t);
            if (closing) {
                ++j;
                break;
            }
        }
        out_.blocks.push_back(std::move(block));
        return j;
    }

    size_t simple(size_t j, size_t end, const std::string& prefix, const std::string& path,
                  std::string_view value, const std::string& segment) {
        if (!value.empty()) {
            entry(prefix + path + "=" + std::string(value.substr(0, kMaxValue)));
            return j;
        }
        // An empty value means that the string starts on the next line. "Caption =" followed by
        // "'abc' +" gives "Caption=@" and "@Caption1='abc' +", with the pieces numbered from 1.
        entry(prefix + path + "=@");
        for (int k = 1; j < end; ++k, ++j) {
            const std::string_view t = trimmed(lines_[j]);
            // A line that starts with neither a quote nor "#" belongs to the next property and is
            // left for the caller.
            if (t.empty() || (t.front() != '\'' && t.front() != '#')) break;
            entry(prefix + "@" + segment + std::to_string(k) + "=" + std::string(t));
        }
        return j;
    }

    std::vector<std::string_view> lines_;
    const TWalkFinder& find_;
    const TWalkTarget* target_ = nullptr;
    TFlattenedSettings out_;
};

} // namespace

TFlattenedSettings FlattenSettings(std::string_view text, const TWalkFinder& find) {
    return Walk(text, find).run();
}

bool IsListedName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}
