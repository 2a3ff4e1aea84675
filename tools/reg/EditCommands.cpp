// SPDX-License-Identifier: GPL-3.0-or-later
// add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] and delete KEY [/v NAME | /ve]. /f, which
// reg.exe wants before it overwrites or deletes without asking, is taken and not needed.
#include "Commands.h"
#include "ConsoleText.h"
#include "KeyPathText.h"
#include "StoreAccess.h"
#include "ToolError.h"
#include "TypeNames.h"
#include "ValueData.h"
#include "platform/registry/RegIniFile.h"

namespace {

// The value a command names: /v NAME, or /ve for the default value; none without either.
std::optional<std::string> valueName(const Arguments& args) {
    // The two switches name different values, so a command that gives both is refused rather than
    // one of them winning.
    if (args.has("/v") && args.has("/ve"))
        throw ToolError(kExitBadInput, "give either /v NAME or /ve, not both");
    // An empty name means the default value; it differs from nullopt, which tells the callers that
    // the command is about the key itself.
    if (args.has("/ve")) return std::string();
    if (auto name = args.value("/v")) return FromConsole(*name);
    return std::nullopt;
}

} // namespace

// Without a value name only the key is created. The arguments are parsed and converted before the
// store is opened, so input refused there never reaches it.
int RunAdd(const Arguments& args) {
    const std::vector<std::string> names = ParseKeyPath(FromConsole(args.positional[0]), false);
    const std::optional<std::string> name = valueName(args);
    // With no name, type and data would have nowhere to go; without this check they would be
    // dropped silently.
    if (!name && (args.has("/t") || args.has("/d")))
        throw ToolError(kExitBadInput, "/t and /d need the value's name: /v NAME, or /ve");
    uint32_t type = REG_SZ;
    if (auto typeName = args.value("/t")) {
        auto addable = AddableType(*typeName);
        if (!addable)
            throw ToolError(kExitBadInput,
                            "type " + *typeName +
                                " is none of REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ");
        type = *addable;
    }
    // A missing /d counts as empty text, which ValueData then turns into bytes for the chosen
    // type.
    const std::string data =
        name ? ValueData(type, FromConsole(args.value("/d").value_or(""))) : std::string();

    auto store = OpenStore();
    try {
        // Key and value share one transaction: when SetValue throws, Commit is not reached, so the
        // new key is not committed without its value.
        StoreTransaction transaction(*store);
        const RegistryStore::KeyId key = store->CreateKey(RegistryStore::kRoot, names);
        if (name) store->SetValue(key, *name, type, data);
        transaction.Commit();
    } catch (const ERegistryException& error) {
        throw ToolError(kExitBadInput,
                        "cannot add to " + ToConsole(FullKeyPath(names)) + ": " + error.Message());
    }
    return kExitOk;
}

int RunDelete(const Arguments& args) {
    const std::vector<std::string> names = ParseKeyPath(FromConsole(args.positional[0]), false);
    const std::optional<std::string> name = valueName(args);
    // Only the key itself is protected here: with /v or /ve an empty path passes, and a value
    // directly under HKEY_CURRENT_USER can be deleted.
    if (!name && names.empty()) throw ToolError(kExitBadInput, "HKEY_CURRENT_USER itself cannot be deleted");
    auto store = OpenStore();
    StoreTransaction transaction(*store);
    const RegistryStore::KeyId key = RequireKey(*store, names);
    if (!name) {
        store->DeleteKey(key);
    } else if (!store->DeleteValue(key, *name)) {
        // A missing value leaves by this throw, before Commit, with its own exit code.
        throw ToolError(kExitNotFound, "no value " +
                                           (name->empty() ? std::string("(Default)") : ToConsole(*name)) +
                                           " in " + ToConsole(FullKeyPath(names)));
    }
    transaction.Commit();
    return kExitOk;
}
