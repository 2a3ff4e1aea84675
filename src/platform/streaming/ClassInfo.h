// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Class descriptions: for each class name ("TComboBox", "TFont", "TAutoOutLookGroup"),
// the table of its published properties in the order they are written, each with its
// kind, its declared default and how to read and write it on a live object.
//
// A description is made with TClassBuilder<T> and registered once; the first
// registration of a name wins, so registering again (say in every constructor of the
// widget it describes) is harmless:
//
//   TClassBuilder<QCheckBox>("TCheckBox", "TControl")
//       .qtClass("QCheckBox")
//       .boolean("Checked", [](QCheckBox& c) { return c.isChecked(); },
//                [](QCheckBox& c, bool v) { c.setChecked(v); }, false)
//       .Register();
//
// Instances are passed around untyped: a component as its QObject*, any other object as
// a pointer to exactly the T of its description. Getters and setters take T&.
#include "platform/system/Exception.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

enum class TPropKind {
    Integer,     // a number
    Identifier,  // a number some of whose values have names (colours, character sets)
    Enumeration, // one of a list of value names (Boolean: False, True)
    Set,         // any of a list of element names; bit i stands for element i
    String,      // a byte string
    StringList,  // a list of byte strings, written as Path.Strings
    Collection,  // a list of items, each an object of the item class
    Class,       // an object held by the property (Font); its properties are Path.Name
    Data,        // raw bytes
    Reference,   // another component, written by its name
};

// Names for some values of an Identifier property.
struct TIdentMap {
    std::optional<std::string> (*toIdent)(int64_t value);
    std::optional<int64_t> (*fromIdent)(const std::string& ident);
};
// Colour and character set names of the toolkit.
extern const TIdentMap kColorIdents;
extern const TIdentMap kCharsetIdents;

struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;

    // Integer, Identifier, Enumeration (value position), Set (bit mask).
    std::function<int64_t(void*)> GetOrd;
    std::function<void(void*, int64_t)> SetOrd;
    std::optional<int64_t> OrdDefault; // none: always written
    int64_t MinValue = INT32_MIN, MaxValue = INT32_MAX;
    const TIdentMap* Idents = nullptr;
    std::vector<std::string> ValueNames; // Enumeration values, Set elements

    // String, Data.
    std::function<std::string(void*)> GetStr;
    std::function<void(void*, const std::string&)> SetStr;
    std::string StrDefault;

    // StringList.
    std::function<std::vector<std::string>(void*)> GetList;
    std::function<void(void*, const std::vector<std::string>&)> SetList;

    // Reference. Accepts, when set, tells the components the property can hold; the
    // reader checks it before anything is applied.
    std::function<QObject*(void*)> GetRef;
    std::function<void(void*, QObject*)> SetRef;
    std::function<bool(const QObject*)> Accepts;

    // Class: the held object of class ClassName is lent to fn; with write set, what fn
    // changed is stored back afterwards.
    std::string ClassName; // Class: the held object's class; Collection: the item class
    std::type_index ObjectType = typeid(void);
    std::function<void(void* instance, bool write, const std::function<void(void*)>& fn)> Nested;

    // Collection.
    std::function<int(void*)> Count;
    std::function<void*(void*, int)> Item;
    std::function<void*(void*)> Add;
    std::function<void(void*)> Clear;

    // When set, the property is written only while this holds (a font that follows
    // its parent's is not written).
    std::function<bool(void*)> Stored;
};

class TClassInfo {
public:
    std::string Name;
    std::string ParentName; // inherited properties come first
    std::string QtClass;    // objects of this Qt class default to this description
    std::type_index Type = typeid(void);
    bool IsComponentClass = false; // instances are QObjects
    std::vector<TPropInfo> OwnProperties;

    const TClassInfo* Parent() const;
    // Every property, inherited ones first, in writing order.
    std::vector<const TPropInfo*> Properties() const;
    // Letter case ignored; nullptr when there is none.
    const TPropInfo* FindProperty(std::string_view name) const;
};

// The first registration of a name wins; later ones are ignored.
const TClassInfo& RegisterClassInfo(TClassInfo info);
// nullptr when the name is not registered.
const TClassInfo* FindClassInfo(std::string_view name);
// The description registered for a Qt class name (QMetaObject::className()).
const TClassInfo* ClassInfoForQtClass(std::string_view qtClassName);
// The class of a Class or Collection property's object, checked against the C++ type
// its accessors hand out. Raises Exception when it is missing or does not match.
const TClassInfo& ObjectClassOf(const TPropInfo& prop);

template <class T> class TClassBuilder {
public:
    explicit TClassBuilder(std::string name, std::string parent = {}) {
        info_.Name = std::move(name);
        info_.ParentName = std::move(parent);
        info_.Type = typeid(T);
        info_.IsComponentClass = std::is_base_of_v<QObject, T>;
    }

    TClassBuilder& qtClass(std::string qtClassName) {
        info_.QtClass = std::move(qtClassName);
        return *this;
    }

    // get: (T&) -> integral, put: (T&, int64_t).
    template <class G, class S>
    TClassBuilder& integer(std::string name, G get, S put, std::optional<int64_t> def = std::nullopt) {
        return ordinal(std::move(name), TPropKind::Integer, get, put, def);
    }
    template <class G, class S>
    TClassBuilder& identifier(std::string name, const TIdentMap& idents, G get, S put,
                              std::optional<int64_t> def = std::nullopt) {
        ordinal(std::move(name), TPropKind::Identifier, get, put, def);
        last().Idents = &idents;
        return *this;
    }
    template <class G, class S>
    TClassBuilder& enumeration(std::string name, std::vector<std::string> valueNames, G get, S put,
                               std::optional<int64_t> def = std::nullopt) {
        ordinal(std::move(name), TPropKind::Enumeration, get, put, def);
        last().ValueNames = std::move(valueNames);
        last().MinValue = 0;
        last().MaxValue = int64_t(last().ValueNames.size()) - 1;
        return *this;
    }
    // get: (T&) -> bool, put: (T&, bool).
    template <class G, class S>
    TClassBuilder& boolean(std::string name, G get, S put, std::optional<bool> def = std::nullopt) {
        std::optional<int64_t> d;
        if (def) d = *def ? 1 : 0;
        return enumeration(
            std::move(name), {"False", "True"}, [get](T& t) { return get(t) ? 1 : 0; },
            [put](T& t, int64_t v) { put(t, v != 0); }, d);
    }
    // get: (T&) -> bit mask, put: (T&, int64_t); bit i stands for elementNames[i].
    template <class G, class S>
    TClassBuilder& set(std::string name, std::vector<std::string> elementNames, G get, S put,
                       std::optional<int64_t> def = std::nullopt) {
        ordinal(std::move(name), TPropKind::Set, get, put, def);
        last().ValueNames = std::move(elementNames);
        last().MinValue = 0;
        last().MaxValue = (int64_t(1) << last().ValueNames.size()) - 1;
        return *this;
    }
    // get: (T&) -> std::string, put: (T&, const std::string&). Written when not def.
    template <class G, class S> TClassBuilder& string(std::string name, G get, S put, std::string def = {}) {
        TPropInfo& p = add(std::move(name), TPropKind::String);
        p.GetStr = [get](void* o) { return std::string(get(self(o))); };
        p.SetStr = [put](void* o, const std::string& v) { put(self(o), v); };
        p.StrDefault = std::move(def);
        return *this;
    }
    // Raw bytes; written when not empty.
    template <class G, class S> TClassBuilder& data(std::string name, G get, S put) {
        string(std::move(name), get, put);
        last().Kind = TPropKind::Data;
        return *this;
    }
    // get: (T&) -> std::vector<std::string>, put: (T&, const std::vector<std::string>&).
    // Written when not empty; reading replaces the whole list.
    template <class G, class S> TClassBuilder& stringList(std::string name, G get, S put) {
        TPropInfo& p = add(std::move(name), TPropKind::StringList);
        p.GetList = [get](void* o) { return std::vector<std::string>(get(self(o))); };
        p.SetList = [put](void* o, const std::vector<std::string>& v) { put(self(o), v); };
        return *this;
    }
    // get: (T&) -> QObject* (nullptr: none), put: (T&, QObject*); put is handed only
    // components of class R.
    template <class R = QObject, class G, class S> TClassBuilder& reference(std::string name, G get, S put) {
        TPropInfo& p = add(std::move(name), TPropKind::Reference);
        p.GetRef = [get](void* o) -> QObject* { return get(self(o)); };
        p.SetRef = [put](void* o, QObject* v) { put(self(o), v); };
        if constexpr (!std::is_same_v<R, QObject>)
            p.Accepts = [](const QObject* c) { return dynamic_cast<const R*>(c) != nullptr; };
        return *this;
    }
    // A held object kept by value: get: (T&) -> N, put: (T&, const N&).
    template <class N, class G, class S>
    TClassBuilder& object(std::string name, std::string className, G get, S put) {
        TPropInfo& p = add(std::move(name), TPropKind::Class);
        p.ClassName = std::move(className);
        p.ObjectType = typeid(N);
        p.Nested = [get, put](void* o, bool write, const std::function<void(void*)>& fn) {
            T& t = self(o);
            N value = get(t);
            fn(&value);
            if (write) put(t, value);
        };
        return *this;
    }
    // A live held object: get: (T&) -> N&.
    template <class N, class G> TClassBuilder& objectRef(std::string name, std::string className, G get) {
        TPropInfo& p = add(std::move(name), TPropKind::Class);
        p.ClassName = std::move(className);
        p.ObjectType = typeid(N);
        p.Nested = [get](void* o, bool, const std::function<void(void*)>& fn) {
            N& n = get(self(o));
            fn(&n);
        };
        return *this;
    }
    // Items of class itemClass (objects of type I): count: (T&) -> int, item: (T&, int)
    // -> I&, add: (T&) -> I& (a new item at the end), clear: (T&). Always written.
    template <class I, class C, class It, class A, class Cl>
    TClassBuilder& collection(std::string name, std::string itemClass, C count, It item, A addItem,
                              Cl clear) {
        TPropInfo& p = add(std::move(name), TPropKind::Collection);
        p.ClassName = std::move(itemClass);
        p.ObjectType = typeid(I);
        p.Count = [count](void* o) { return int(count(self(o))); };
        p.Item = [item](void* o, int i) -> void* {
            I& it = item(self(o), i);
            return &it;
        };
        p.Add = [addItem](void* o) -> void* {
            I& it = addItem(self(o));
            return &it;
        };
        p.Clear = [clear](void* o) { clear(self(o)); };
        return *this;
    }
    // The values the last property accepts when read.
    TClassBuilder& range(int64_t min, int64_t max) {
        last().MinValue = min;
        last().MaxValue = max;
        return *this;
    }
    // The last property is written only while pred: (T&) -> bool holds.
    template <class P> TClassBuilder& stored(P pred) {
        last().Stored = [pred](void* o) { return bool(pred(self(o))); };
        return *this;
    }

    const TClassInfo& Register() { return RegisterClassInfo(std::move(info_)); }

    static T& self(void* o) {
        if constexpr (std::is_base_of_v<QObject, T>) {
            auto* t = dynamic_cast<T*>(static_cast<QObject*>(o));
            if (!t) throw Exception("Object is not of the described class");
            return *t;
        } else {
            return *static_cast<T*>(o);
        }
    }

private:
    TPropInfo& add(std::string name, TPropKind kind) {
        TPropInfo& p = info_.OwnProperties.emplace_back();
        p.Name = std::move(name);
        p.Kind = kind;
        return p;
    }
    TPropInfo& last() { return info_.OwnProperties.back(); }

    template <class G, class S>
    TClassBuilder& ordinal(std::string name, TPropKind kind, G get, S put, std::optional<int64_t> def) {
        TPropInfo& p = add(std::move(name), kind);
        p.GetOrd = [get](void* o) { return int64_t(get(self(o))); };
        p.SetOrd = [put](void* o, int64_t v) { put(self(o), v); };
        p.OrdDefault = def;
        return *this;
    }

    TClassInfo info_;
};
