// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/ComponentWriter.h"

#include "platform/streaming/Component.h"
#include "platform/streaming/ValueNotation.h"

#include <QSplitter>
#include <QTabWidget>
#include <algorithm>
#include <map>

namespace {

using Children = std::map<const QObject*, std::vector<QObject*>>;

// Containers that order their widgets themselves (a splitter's panes, a page control's
// pages) write them in that order; -1 for others.
int placeIn(const QObject* container, QObject* child) {
    // Null for a child that is not a widget. A widget the container does not hold yields -1 as
    // well.
    auto* widget = qobject_cast<QWidget*>(child);
    if (auto* splitter = qobject_cast<const QSplitter*>(container)) return splitter->indexOf(widget);
    if (auto* pages = qobject_cast<const QTabWidget*>(container)) return pages->indexOf(widget);
    return -1;
}

// Each owned component under the nearest rendered object above it (or the owner).
Children childrenOf(QObject* owner) {
    Children children;
    // Anything that is not an owner gets an empty map, so only its own properties are rendered.
    if (!IsOwner(owner)) return children;
    std::vector<QObject*> rendered;
    for (QObject* c : OwnedComponents(owner))
        if (ComponentClassInfo(c)) rendered.push_back(c);
    for (QObject* c : rendered) {
        QObject* above = c->parent();
        // Ends at owner at the latest, as everything in rendered lies below it. Unnamed objects
        // and those without a description are climbed over; so is the internal stack between a
        // QTabWidget and its pages, which makes the tab widget the container that placeIn sees.
        while (above != owner && std::find(rendered.begin(), rendered.end(), above) == rendered.end())
            above = above->parent();
        children[above].push_back(c);
    }
    for (auto& [container, list] : children) {
        // The sort must be stable: where placeIn knows no order all keys are equal, and child
        // order has to survive.
        std::stable_sort(list.begin(), list.end(), [c = container](QObject* a, QObject* b) {
            // As unsigned, -1 becomes the largest value, so children without a place follow those
            // with one: places 1, -1, 0 come out as 0, 1, -1.
            const unsigned pa = unsigned(placeIn(c, a)), pb = unsigned(placeIn(c, b));
            return pa < pb;
        });
    }
    return children;
}

std::string ordinalText(const TPropInfo& p, int64_t v) {
    switch (p.Kind) {
    case TPropKind::Identifier:
        // A value without a name drops to the plain number at the end.
        if (auto ident = p.Idents->toIdent(v)) return *ident;
        break;
    case TPropKind::Enumeration:
        if (v >= 0 && v < int64_t(p.ValueNames.size())) return p.ValueNames[size_t(v)];
        break;
    case TPropKind::Set: {
        std::string text = "[";
        // Names appear in bit order: 5 gives the first and third. Bits beyond the list of names
        // are left out of the text.
        for (size_t i = 0; i < p.ValueNames.size(); ++i) {
            if (!(v & (int64_t(1) << i))) continue;
            // A length above 1 means a name already follows the bracket, so a separator is due.
            if (text.size() > 1) text += ", ";
            text += p.ValueNames[i];
        }
        return text + "]";
    }
    default:
        break;
    }
    return std::to_string(v);
}

// Builds the text in one string by walking down from the outermost component. writeObject writes a
// component's properties and then its children from children_, and writeProperty calls back into
// writeProperties for held objects and collection items. Each line puts its break in front of
// itself, so a value can be closed on its last line.
class Writer {
public:
    // The filter is held by reference and must outlive the writer. The child map is built once,
    // before any output.
    Writer(QObject* root, const TPropertyFilter& keep) : children_(childrenOf(root)), keep_(keep) {}

    // Adds the one break that line() never writes, after the final "end". The text is moved out,
    // so call this last and once.
    std::string take() {
        out_ += "\r\n";
        return std::move(out_);
    }

    void writeObject(QObject* c, int level) {
        const TClassInfo* info = ComponentClassInfo(c);
        // Can only strike the outermost component, because childrenOf drops those without a
        // description.
        if (!info) throw Exception("Cannot render " + ComponentName(c) + ": its class has no description");
        line(level);
        out_ += "object ";
        out_ += ComponentName(c);
        out_ += ": ";
        out_ += info->Name;
        for (const TPropInfo* p : info->Properties())
            if (!keep_ || keep_(c, p->Name)) writeProperty(*p, c, level + 1, p->Name);
        if (auto it = children_.find(c); it != children_.end())
            for (QObject* child : it->second)
                writeObject(child, level + 1);
        line(level);
        out_ += "end";
    }

private:
    void line(int level) {
        // The very first line has nothing to break from and gets only its indent.
        if (out_.empty()) {
            out_.append(size_t(level) * 2, ' ');
        } else {
            AppendNewLine(out_, level);
        }
    }

    void head(int level, const std::string& path, const char* assign) {
        line(level);
        out_ += path;
        out_ += assign;
    }

    // The prefix carries the path so far: "Font." turns "Height" into "Font.Height". The filter is
    // not asked here, so it cannot pick single properties of a held object.
    void writeProperties(const TClassInfo& info, void* instance, int level, const std::string& prefix) {
        for (const TPropInfo* p : info.Properties())
            writeProperty(*p, instance, level, prefix + p->Name);
    }

    void writeProperty(const TPropInfo& p, void* instance, int level, const std::string& path) {
        // Asked before the value is read, so a property that is not stored costs no getter call.
        if (p.Stored && !p.Stored(instance)) return;
        switch (p.Kind) {
        case TPropKind::Integer:
        case TPropKind::Identifier:
        case TPropKind::Enumeration:
        case TPropKind::Set: {
            const int64_t v = p.GetOrd(instance);
            // Without a declared default the value is written each time.
            if (p.OrdDefault && v == *p.OrdDefault) return;
            head(level, path, " = ");
            out_ += ordinalText(p, v);
            return;
        }
        case TPropKind::String: {
            const std::string v = p.GetStr(instance);
            if (v == p.StrDefault) return;
            head(level, path, " = ");
            AppendString(out_, v, level);
            return;
        }
        case TPropKind::Data: {
            const std::string v = p.GetStr(instance);
            if (v.empty()) return;
            head(level, path, " = ");
            AppendData(out_, v, level);
            return;
        }
        case TPropKind::StringList: {
            const std::vector<std::string> lines = p.GetList(instance);
            // An empty list leaves no trace, so reading the text back does not clear lines the
            // target already has.
            if (lines.empty()) return;
            head(level, path, ".Strings = (");
            for (const std::string& s : lines) {
                line(level + 1);
                AppendString(out_, s, level + 1);
            }
            out_ += ')';
            return;
        }
        case TPropKind::Reference: {
            QObject* target = p.GetRef(instance);
            // A null reference is left out rather than written as "nil".
            if (!target) return;
            head(level, path, " = ");
            out_ += ComponentName(target);
            return;
        }
        case TPropKind::Class: {
            const TClassInfo& held = ObjectClassOf(p);
            // The held object gets no line of its own; if all its values are left out, nothing
            // shows that it exists.
            p.Nested(instance, false,
                     [&](void* object) { writeProperties(held, object, level, path + "."); });
            return;
        }
        case TPropKind::Collection:
            writeCollection(p, instance, level, path);
            return;
        }
    }

    void writeCollection(const TPropInfo& p, void* instance, int level, const std::string& path) {
        const TClassInfo& itemClass = ObjectClassOf(p);
        // Written even for a count of 0, which gives "<>".
        head(level, path, " = <");
        const int count = p.Count(instance);
        for (int i = 0; i < count; ++i) {
            line(level + 1);
            out_ += "item";
            // The empty prefix restarts paths at the item, matching how the reader resolves item
            // properties.
            writeProperties(itemClass, p.Item(instance, i), level + 2, std::string());
            line(level + 1);
            out_ += "end";
        }
        out_ += '>';
    }

    Children children_;
    const TPropertyFilter& keep_;
    std::string out_;
};

} // namespace

std::string WriteComponentText(QObject* component, const TPropertyFilter& keep) {
    Writer writer(component, keep);
    writer.writeObject(component, 0);
    return writer.take();
}
