// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/ClassInfo.h"

#include "platform/streaming/StandardClasses.h"
#include "platform/widgets/CharsetNames.h"
#include "platform/widgets/ColorNames.h"

#include <memory>
#include <strings.h>

namespace {

// Holds the process-wide list of class descriptions and answers look-ups in it by class name, by
// Qt class and by property. Descriptions refer to their parent and object classes by name, and
// each name is resolved through the list when it is needed. The list owns every description
// through a pointer, so references handed out stay valid when it grows.
std::vector<std::unique_ptr<TClassInfo>>& registry() {
    static std::vector<std::unique_ptr<TClassInfo>> classes;
    return classes;
}

// The standard descriptions are there before the first look-up, whoever asks first.
void ensureStandardClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the call, so a look-up made while the standard classes register returns at once
    // instead of starting the registration again.
    registered = true;
    RegisterStandardClasses();
}

bool sameText(std::string_view a, std::string_view b) {
    // The views need not end in a zero, so the equal length bounds the comparison.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> colorToIdent(int64_t v) {
    return ColorToIdent(TColor(v));
}
std::optional<int64_t> identToColor(const std::string& s) {
    auto c = IdentToColor(s);
    return c ? std::optional<int64_t>(*c) : std::nullopt;
}
std::optional<std::string> charsetToIdent(int64_t v) {
    return CharsetToIdent(int(v));
}
std::optional<int64_t> identToCharset(const std::string& s) {
    auto c = IdentToCharset(s);
    return c ? std::optional<int64_t>(*c) : std::nullopt;
}

} // namespace

const TIdentMap kColorIdents = {colorToIdent, identToColor};
const TIdentMap kCharsetIdents = {charsetToIdent, identToCharset};

// Resolved on each call, so a parent may be registered after its child; until then the child looks
// like a class without one.
const TClassInfo* TClassInfo::Parent() const {
    return ParentName.empty() ? nullptr : FindClassInfo(ParentName);
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
    std::vector<const TPropInfo*> all;
    if (const TClassInfo* parent = Parent()) all = parent->Properties();
    for (const auto& p : OwnProperties)
        all.push_back(&p);
    return all;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    // Goes from the class up to its ancestors, so a property declared again in a child hides the
    // inherited one, while Properties lists both.
    for (const TClassInfo* c = this; c; c = c->Parent())
        for (const auto& p : c->OwnProperties)
            if (sameText(p.Name, name)) return &p;
    return nullptr;
}

const TClassInfo& RegisterClassInfo(TClassInfo info) {
    for (const auto& c : registry())
        if (c->Name == info.Name) return *c;
    registry().push_back(std::make_unique<TClassInfo>(std::move(info)));
    return *registry().back();
}

const TClassInfo* FindClassInfo(std::string_view name) {
    ensureStandardClasses();
    for (const auto& c : registry())
        if (c->Name == name) return c.get();
    return nullptr;
}

const TClassInfo* ClassInfoForQtClass(std::string_view qtClassName) {
    ensureStandardClasses();
    // Descriptions without a Qt class are passed over, or an empty name would match them.
    for (const auto& c : registry())
        if (!c->QtClass.empty() && c->QtClass == qtClassName) return c.get();
    return nullptr;
}

const TClassInfo& ObjectClassOf(const TPropInfo& prop) {
    const TClassInfo* c = FindClassInfo(prop.ClassName);
    if (!c) throw Exception("Class " + prop.ClassName + " not found");
    // Accessors pass objects as untyped pointers, so a description of another type would read the
    // object's memory as the wrong class.
    if (c->Type != prop.ObjectType)
        throw Exception("Class " + prop.ClassName + " does not describe " + prop.Name);
    return *c;
}
