// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyringKey.h"

#include "core/key/keyring/KeyringModule.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

struct KeyringModule {
    decltype(&zefrun_keyring_read) read = nullptr;
    decltype(&zefrun_keyring_write) write = nullptr;
    decltype(&zefrun_keyring_delete) remove = nullptr;
    decltype(&zefrun_keyring_items) items = nullptr;
    std::string failure; // why the module could not be had; empty once it is loaded
    // Held for the program's life and never unloaded or destroyed, so that nothing of the
    // module goes away while the program still runs at exit.
    QLibrary* library = nullptr;
};

// Where the module lies: beside the program in the build tree, or in zefrun/ of the
// library folder of the prefix the program is installed under (found from the program's
// place, so a staged or /usr/local install finds its own module).
QStringList modulePaths() {
    const QDir programDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir();
    const QString name = QStringLiteral(ZEFRUN_KEYRING_MODULE);
    return {programDir.filePath(name),
            QDir::cleanPath(programDir.filePath(QStringLiteral(ZEFRUN_KEYRING_FROM_BIN "/") + name))};
}

KeyringModule loadModule() {
    KeyringModule module;
    for (const QString& path : modulePaths()) {
        if (!QFileInfo::exists(path)) continue;
        module.library = new QLibrary(path);
        QLibrary* library = module.library;
        module.read = reinterpret_cast<decltype(module.read)>(library->resolve("zefrun_keyring_read"));
        module.write = reinterpret_cast<decltype(module.write)>(library->resolve("zefrun_keyring_write"));
        module.remove = reinterpret_cast<decltype(module.remove)>(library->resolve("zefrun_keyring_delete"));
        module.items = reinterpret_cast<decltype(module.items)>(library->resolve("zefrun_keyring_items"));
        if (!module.read || !module.write || !module.remove || !module.items) {
            module.failure =
                "the desktop keyring support cannot be loaded: " + library->errorString().toStdString();
        }
        return module;
    }
    module.failure = "the desktop keyring support is not installed (the zefrun-keyring package)";
    return module;
}

const KeyringModule& keyringModule() {
    static const KeyringModule module = loadModule();
    if (!module.failure.empty()) throw EKeyringFailure(EKeyringFailure::Unreachable, module.failure);
    return module;
}

void appendText(void* context, const char* text, std::size_t size) {
    static_cast<std::string*>(context)->append(text, size);
}

void appendSecret(void* context, const char* text, std::size_t size) {
    static_cast<SecretBytes*>(context)->append(std::string_view(text, size));
}

// The module's answer: text on success; EKeyringFailure of its message otherwise.
std::string answered(int status, std::string text) {
    if (status == ZefrunKeyringOk) return text;
    throw EKeyringFailure(
        status == ZefrunKeyringNoSuchItem ? EKeyringFailure::NoSuchItem : EKeyringFailure::Unreachable, text);
}

} // namespace

SecretBytes ReadKeyringKey(const std::string& item) {
    // The module hands on the key or, failing, its message: both arrive as a secret.
    SecretBytes text;
    const int status = keyringModule().read(kKeyringItemName, item.c_str(), appendSecret, &text);
    if (status != ZefrunKeyringOk) answered(status, std::string(text.view()));
    return text;
}

void WriteKeyringKey(const std::string& item, const SecretBytes& key, const KeyringStore& store) {
    std::string text;
    const int status = keyringModule().write(kKeyringItemName, item.c_str(), key.data(), key.size(),
                                             store.path.c_str(), store.id.c_str(), appendText, &text);
    answered(status, std::move(text));
}

std::vector<std::string> KeyringItemsOf(const KeyringStore& store) {
    std::string text;
    const int status =
        keyringModule().items(kKeyringItemName, store.path.c_str(), store.id.c_str(), appendText, &text);
    std::vector<std::string> items;
    for (const QByteArray& item : QByteArray::fromStdString(answered(status, std::move(text))).split('\n'))
        if (!item.isEmpty()) items.push_back(item.toStdString());
    return items;
}

void DeleteKeyringKey(const std::string& item) {
    std::string text;
    const int status = keyringModule().remove(kKeyringItemName, item.c_str(), appendText, &text);
    if (status != ZefrunKeyringNoSuchItem) answered(status, std::move(text));
}
