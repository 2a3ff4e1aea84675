// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/SettingsRebuild.h"

namespace {

// Turns the flat key=value lines of one component back into nested object text. The run method
// writes the header and the closing "end" and gives the lines to rules, which picks a handler by
// the bracket in the key; each handler consumes its lines and returns the index of the next one. A
// collection strips the item prefix from its lines and calls rules again on the rest, so nesting
// unwinds by recursion. The output gathers in out_, which run moves out, so an object serves a
// single run.
constexpr size_t kMaxLine = 255;

std::string keyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

std::string valueOf(const std::string& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string before(const std::string& text, char c) {
    return text.substr(0, text.find(c));
}

class Rebuild {
public:
    explicit Rebuild(const TBlockReader& readBlock) : readBlock_(readBlock) {}

    TRebuiltText run(const std::string& name, const std::string& className,
                     const std::vector<std::string>& lines) {
        out_.text = "object " + name + ": " + className + "\r\n";
        rules(lines, 0, lines.size(), 2, true);
        out_.text += "end\r\n";
        return std::move(out_);
    }

private:
    void emit(size_t indent, const std::string& text) {
        out_.text.append(indent, ' ');
        out_.text += text;
        out_.text += "\r\n";
    }

    // Puts c after the text of the last line emitted.
    void appendToLast(const char* c) { out_.text.insert(out_.text.size() - 2, c); }

    void rules(const std::vector<std::string>& lines, size_t i, size_t end, size_t indent, bool top) {
        while (i < end) {
            // Only the key is searched, so brackets in a value do not matter. "<" has to be tested
            // first: "Columns<item(0)>.Width" also contains "(" but belongs to a collection.
            const std::string key = keyOf(lines[i]);
            if (key.find('<') != std::string::npos) {
                i = collection(lines, i, end, indent, top);
            } else if (key.find('(') != std::string::npos) {
                i = list(lines, i, end, indent);
            } else if (key.find('{') != std::string::npos) {
                i = dataBlock(lines, i, indent);
            } else {
                i = simple(lines, i, end, indent);
            }
        }
    }

    size_t list(const std::vector<std::string>& lines, size_t i, size_t end, size_t indent) {
        const std::string name = before(lines[i], '(');
        emit(indent, name + " = (");
        // Elements keep the order of their lines; the number in the key is not read.
        // "Lines(0)='a'" and "Lines(1)='b'" become "Lines = (", "'a'" and "'b')".
        for (; i < end && before(lines[i], '(') == name; ++i)
            emit(indent + 2, valueOf(lines[i]));
        appendToLast(")");
        return i;
    }

    size_t dataBlock(const std::vector<std::string>& lines, size_t i, size_t indent) {
        const std::string key = keyOf(lines[i]);
        emit(indent, key.substr(0, key.find('{')) + "= {");
        // When the section yields no values, the closing brace lands on the head line, giving "=
        // {}".
        for (const std::string& value : readBlock_(valueOf(lines[i])))
            emit(indent + 2, value.substr(0, kMaxLine));
        appendToLast("}");
        return i + 1;
    }

    size_t simple(const std::vector<std::string>& lines, size_t i, size_t end, size_t indent) {
        const std::string& line = lines[i];
        // A trailing "@" marks a value continued on later lines: "Caption=@" and "@Caption1='abc'"
        // become "Caption=" and an indented "'abc'".
        if (line.empty() || line.back() != '@') {
            emit(indent, line);
            return i + 1;
        }
        emit(indent, line.substr(0, line.size() - 1));
        for (++i; i < end && !lines[i].empty() && lines[i].front() == '@'; ++i)
            emit(indent + 2, valueOf(lines[i]));
        return i;
    }

    size_t collection(const std::vector<std::string>& lines, size_t i, size_t end, size_t indent, bool top) {
        const std::string& head = lines[i];
        const size_t open = head.find('<');
        const std::string name = head.substr(0, open);
        const size_t paren = head.find('(', open);
        // For "Columns<item(0)>.Width=50" the name is "Columns" and the word "item".
        const std::string word =
            head.substr(open + 1, paren == std::string::npos ? std::string::npos : paren - open - 1);
        if (top) out_.collections.push_back(name);

        // The end of the collection is found first, so that the loop below knows which item is the
        // last and closes with "end>".
        size_t last = i;
        while (last < end && lines[last].find('<') != std::string::npos && before(lines[last], '<') == name)
            ++last;

        emit(indent, name + " = <");
        size_t at = i;
        while (at < last) {
            const std::string prefix = itemPrefix(lines[at]);
            std::vector<std::string> item;
            // The extra 1 drops the "." after the prefix; the min keeps substr from throwing when
            // a line ends at its ">". The first line always matches its own prefix, so the outer
            // loop advances.
            for (; at < last && itemPrefix(lines[at]) == prefix; ++at)
                item.push_back(lines[at].substr(std::min(prefix.size() + 1, lines[at].size()), kMaxLine));
            emit(indent + 2, word);
            rules(item, 0, item.size(), indent + 4, false);
            emit(indent + 2, at < last ? "end" : "end>");
        }
        return last;
    }

    // The text up to and including the first ">".
    static std::string itemPrefix(const std::string& line) {
        const size_t close = line.find('>');
        return close == std::string::npos ? line : line.substr(0, close + 1);
    }

    const TBlockReader& readBlock_;
    TRebuiltText out_;
};

} // namespace

TRebuiltText RebuildComponentText(const std::string& name, const std::string& className,
                                  const std::vector<std::string>& lines, const TBlockReader& readBlock) {
    return Rebuild(readBlock).run(name, className, lines);
}
