// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/PropertyAccess.h"

#include "platform/streaming/Component.h"

namespace {

// Finds published properties by name through a component's class description, then reads or
// empties them. ClearCollection walks a dotted path one name at a time: for "Panel.Items", clearIn
// finds Panel, enters the object it holds and clears Items there.
bool clearIn(const TClassInfo& info, void* instance, std::string_view path) {
    const size_t dot = path.find('.');
    const TPropInfo* prop = info.FindProperty(path.substr(0, dot));
    if (!prop) return false;
    if (dot == std::string_view::npos) {
        if (prop->Kind != TPropKind::Collection) return false;
        prop->Clear(instance);
        return true;
    }
    if (prop->Kind != TPropKind::Class) return false;
    // Only the callback sets this, so the result stays false if Nested never runs it.
    bool cleared = false;
    const TClassInfo& held = ObjectClassOf(*prop);
    prop->Nested(instance, true,
                 [&](void* object) { cleared = clearIn(held, object, path.substr(dot + 1)); });
    return cleared;
}

} // namespace

std::optional<std::string> EnumerationValueName(QObject* component, const std::string& name) {
    const TClassInfo* info = ComponentClassInfo(component);
    const TPropInfo* prop = info ? info->FindProperty(name) : nullptr;
    if (!prop || prop->Kind != TPropKind::Enumeration) return std::nullopt;
    const int64_t v = prop->GetOrd(component);
    // An ordinal outside the names comes back as digits: with two names, 2 gives "2".
    if (v < 0 || v >= int64_t(prop->ValueNames.size())) return std::to_string(v);
    return prop->ValueNames[size_t(v)];
}

bool ClearCollection(QObject* component, const std::string& path) {
    const TClassInfo* info = ComponentClassInfo(component);
    return info && clearIn(*info, component, path);
}
