// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/ComponentReader.h"

#include "platform/streaming/Component.h"
#include "platform/streaming/TextParser.h"
#include "platform/system/Win1252.h"

#include <strings.h>

namespace {

using Op = std::function<void(void*)>;

// Turns component text into setter closures and runs them later. The TComponentReader constructor
// parses the text and lets Preparer resolve each property path against the class descriptions,
// check its value and capture the converted result; no setter runs during this. Apply then calls
// the closures in order. The closures hold plain pointers to property descriptions and components,
// so these must stay alive between the two steps.
const char* const kNoProperty = "Property does not exist";
const char* const kBadValue = "Invalid property value";

// A property that does not fit, before the component's name is put in front.
struct PropertyError {
    // The full path from the component down, such as "Font.Height", not just the part that failed.
    std::string path;
    std::string message;
};

std::string readingError(QObject* component, const std::string& path, const std::string& message) {
    return "Error reading " + ComponentName(component) + "." + path + ": " + message;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The index returned is also the enumeration's ordinal or the set's bit number, so the order of
// names carries meaning.
int findName(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (sameText(names[i], name)) return int(i);
    return -1;
}

QObject* resolveComponent(QObject* root, const std::string& name) {
    // FindComponent looks only below root, so root has to be tested separately.
    if (ComponentName(root) == name) return root;
    return FindComponent(root, name);
}

class Preparer {
public:
    explicit Preparer(QObject* root) : root_(root) {}

    // Returns the target for this object alone; those of all its descendants go into nested, which
    // the whole recursion shares.
    TComponentReader::Target target(const TTextObject& object, QObject* component,
                                    std::vector<TComponentReader::Target>& nested) {
        TComponentReader::Target t{component, {}};
        // This may be null. An object without properties still passes then, while its first
        // property fails in assignment.
        const TClassInfo* info = ComponentClassInfo(component);
        for (const TTextProperty& p : object.properties) {
            try {
                // The path goes in twice: the first copy is shortened at each dot, the second
                // stays whole for error messages.
                t.assignments.push_back({p.path, assignment(info, p.path, p.path, p.value)});
            } catch (const PropertyError& e) {
                throw Exception(readingError(component, e.path, e.message));
            }
        }
        for (const TTextObject& child : object.children) {
            QObject* c = resolveComponent(root_, child.name);
            if (!c)
                throw Exception("Unknown component " + child.name + " on line " + std::to_string(child.line));
            // The child's place is kept first, so targets stay in text order.
            const size_t slot = nested.size();
            nested.emplace_back();
            // The slot is kept as an index because the recursive call may grow nested and move its
            // elements, which would leave a reference dangling. If A holds B and C follows A, A
            // takes slot 0, B slot 1 and C slot 2.
            TComponentReader::Target t = target(child, c, nested);
            nested[slot] = std::move(t);
        }
        return t;
    }

private:
    // path: what is left to resolve below info; shown: the path as the error tells it.
    Op assignment(const TClassInfo* info, std::string_view path, const std::string& shown,
                  const TTextValue& v) {
        // "Font.Height" splits into "Font" and "Height". Without a dot the position is npos, so
        // head takes the whole path and rest stays empty.
        const size_t dot = path.find('.');
        const std::string_view head = path.substr(0, dot);
        const std::string_view rest =
            dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        const TPropInfo* prop = info ? info->FindProperty(head) : nullptr;
        if (!prop) throw PropertyError{shown, kNoProperty};
        if (prop->Kind == TPropKind::Class) {
            // A held object cannot be assigned as a whole, only through one of its properties.
            if (rest.empty()) throw PropertyError{shown, kBadValue};
            Op inner = assignment(&ObjectClassOf(*prop), rest, shown, v);
            // The inner setter runs inside the callback because the held object's pointer is
            // handed out only there. Deeper paths nest one such closure per level.
            return [prop, inner](void* o) { prop->Nested(o, true, [&](void* held) { inner(held); }); };
        }
        if (prop->Kind == TPropKind::StringList) {
            // Only the form "Name.Strings" is accepted. The bare name counts as a bad value, any
            // other suffix as a missing property.
            if (!sameText(rest, "Strings"))
                throw PropertyError{shown, rest.empty() ? kBadValue : kNoProperty};
            return listAssignment(*prop, shown, v);
        }
        if (!rest.empty()) throw PropertyError{shown, kNoProperty};
        return valueAssignment(*prop, shown, v);
    }

    Op listAssignment(const TPropInfo& prop, const std::string& shown, const TTextValue& v) {
        if (v.kind != TTextValue::List) throw PropertyError{shown, kBadValue};
        std::vector<std::string> lines;
        lines.reserve(v.list.size());
        for (const TTextValue& e : v.list) {
            // A single element that is not a string rejects the whole list.
            if (e.kind != TTextValue::String) throw PropertyError{shown, kBadValue};
            lines.push_back(e.text);
        }
        return [p = &prop, lines = std::move(lines)](void* o) { p->SetList(o, lines); };
    }

    Op valueAssignment(const TPropInfo& prop, const std::string& shown, const TTextValue& v) {
        const TPropInfo* p = &prop;
        switch (prop.Kind) {
        case TPropKind::Integer:
        case TPropKind::Identifier:
        case TPropKind::Enumeration:
        case TPropKind::Set: {
            // Names and limits are dealt with here, so the closure only has to store a number.
            const int64_t ord = ordinal(prop, shown, v);
            return [p, ord](void* o) { p->SetOrd(o, ord); };
        }
        case TPropKind::String:
        case TPropKind::Data: {
            const auto wanted = prop.Kind == TPropKind::String ? TTextValue::String : TTextValue::Binary;
            if (v.kind != wanted) throw PropertyError{shown, kBadValue};
            return [p, text = v.text](void* o) { p->SetStr(o, text); };
        }
        case TPropKind::Reference: {
            if (v.kind != TTextValue::Ident) throw PropertyError{shown, kBadValue};
            // Stays null for "nil", which clears the reference without asking Accepts.
            QObject* target = nullptr;
            if (!sameText(v.text, "nil")) {
                // The name is looked up now, not in Apply, so the referenced component must
                // already exist while the text is being prepared.
                target = resolveComponent(root_, v.text);
                if (!target || (prop.Accepts && !prop.Accepts(target))) throw PropertyError{shown, kBadValue};
            }
            return [p, target](void* o) { p->SetRef(o, target); };
        }
        case TPropKind::Collection:
            return collectionAssignment(prop, shown, v);
        // assignment handles these two kinds before calling here; they are listed to complete the
        // switch and would end in the throw below.
        case TPropKind::Class:
        case TPropKind::StringList:
            break;
        }
        throw PropertyError{shown, kBadValue};
    }

    int64_t ordinal(const TPropInfo& prop, const std::string& shown, const TTextValue& v) {
        int64_t ord = 0;
        bool ok = false;
        switch (prop.Kind) {
        case TPropKind::Integer:
            // The number is copied whatever the kind; ok decides at the end whether it counts.
            ok = v.kind == TTextValue::Integer;
            ord = v.integer;
            break;
        case TPropKind::Identifier:
            // Accepts a plain number as well as a name, which lets ordinalText write values that
            // have no name.
            if (v.kind == TTextValue::Integer) {
                ok = true;
                ord = v.integer;
            } else if (v.kind == TTextValue::Ident) {
                auto named = prop.Idents->fromIdent(v.text);
                ok = named.has_value();
                ord = named.value_or(0);
            }
            break;
        case TPropKind::Enumeration:
            if (v.kind == TTextValue::Ident) {
                ord = findName(prop.ValueNames, v.text);
                ok = ord >= 0;
            }
            break;
        case TPropKind::Set:
            ok = v.kind == TTextValue::Set;
            // Each name sets the bit of its position, so order and repeats do not matter. The
            // first and third names give 1 | 4 = 5.
            for (const std::string& name : v.names) {
                const int bit = findName(prop.ValueNames, name);
                if (bit < 0) throw PropertyError{shown, kBadValue};
                ord |= int64_t(1) << bit;
            }
            break;
        default:
            break;
        }
        // Limits apply to every kind handled above, sets included, where the combined bits are
        // compared as one number.
        if (!ok || ord < prop.MinValue || ord > prop.MaxValue) throw PropertyError{shown, kBadValue};
        return ord;
    }

    Op collectionAssignment(const TPropInfo& prop, const std::string& shown, const TTextValue& v) {
        if (v.kind != TTextValue::Collection) throw PropertyError{shown, kBadValue};
        const TClassInfo& itemClass = ObjectClassOf(prop);
        std::vector<std::vector<Op>> items;
        for (size_t i = 0; i < v.items.size(); ++i) {
            // This reference stays valid through the inner loop, since items grows again only in
            // the next round.
            std::vector<Op>& ops = items.emplace_back();
            for (const TTextProperty& ip : v.items[i].properties) {
                // The index counts from 0, so a fault in the second item reads like
                // "Columns[1].Width". Lookup uses ip.path alone, because it starts afresh at the
                // item's class.
                const std::string itemPath = shown + "[" + std::to_string(i) + "]." + ip.path;
                ops.push_back(assignment(&itemClass, ip.path, itemPath, ip.value));
            }
        }
        // Items come into being only when this runs. Each is added and then filled before the next
        // Add, so its pointer is not needed after a later one. A second run would add them all
        // again.
        return [p = &prop, items = std::move(items)](void* o) {
            for (const auto& ops : items) {
                void* item = p->Add(o);
                for (const Op& op : ops)
                    op(item);
            }
        };
    }

    QObject* root_;
};

} // namespace

TComponentReader::TComponentReader(std::string_view text, QObject* component, QObject* root) {
    // The parsed tree may go when the constructor ends: paths, strings and lists are copied into
    // the targets.
    const TTextObject object = ParseComponentText(text);
    Preparer preparer(root);
    std::vector<Target> nested;
    Target outer = preparer.target(object, component, nested);
    // The outermost object's own properties are applied before those of nested objects, wherever
    // they stand in the text.
    targets_.push_back(std::move(outer));
    for (Target& t : nested)
        targets_.push_back(std::move(t));
}

void TComponentReader::Apply() {
    for (const Target& t : targets_) {
        for (const Assignment& a : t.assignments) {
            try {
                // A setter can still refuse a value that passed the checks. Its message gets the
                // component and path in front, and the run stops there with the earlier
                // assignments in place.
                a.apply(t.component);
            } catch (const Exception& e) {
                throw Exception(readingError(t.component, a.path, e.Message()));
            }
        }
    }
}

void ReadComponentText(std::string_view text, QObject* component, QObject* root) {
    TComponentReader reader(text, component, root);
    reader.Apply();
}
