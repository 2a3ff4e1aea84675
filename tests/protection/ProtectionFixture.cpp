// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectionFixture.h"

#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "core/key/ProfileKey.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Shared by saveSite, which writes the sites, and PasswordsTheStoreGivesAway, which reads them
// back; the two have to agree.
const char* const kSitesPath = "Kolvenbra\\SiTES";

struct StoredValue {
    std::string where;
    std::string data;
};

// Goes depth first, a key's own values before its subkeys, and lengthens path on the way down,
// giving for example "HKEY_CURRENT_USER\Kolvenbra\Options\CipherKey". The order decides which
// place is reported for a key found twice.
void collectValues(RegistryStore& store, RegistryStore::KeyId key, const std::string& path,
                   std::vector<StoredValue>& into) {
    for (const RegistryValue& value : store.Values(key))
        into.push_back({path + "\\" + value.name, value.data});
    for (const auto& sub : store.SubKeys(key))
        collectValues(store, sub.id, path + "\\" + sub.name, into);
}

// The keys a value could stand for.
std::vector<std::string> keysIn(const std::string& data) {
    // Up to three forms: "6162" with a trailing NUL gives the five bytes as stored, then "6162",
    // then "ab". Repeats do no harm, as the caller's map keeps one of each.
    std::vector<std::string> keys{data};
    std::string text = data;
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    keys.push_back(text);
    // fromHex skips characters that are not hexadecimal digits, so a value without any such digit
    // gives no bytes and adds no third form.
    const QByteArray raw = QByteArray::fromHex(QByteArray::fromStdString(text));
    if (!raw.isEmpty()) keys.push_back(raw.toStdString());
    return keys;
}

} // namespace

// Enciphers under the key in force at the time of the call and notes the plain password in
// passwords, which later checks compare with. Saving the same name again replaces both.
void ProtectionTest::saveSite(const std::string& name, const std::string& login,
                              const std::string& password) {
    TDiamond cipher;
    cipher.SetKey(ReadProfileCipherKey());
    TRegIniFile sites(kSitesPath);
    sites.WriteString(name, "HostName", ScriptedFtpServer::host());
    sites.WriteString(name, "Port", std::to_string(server.port()));
    sites.WriteString(name, "LogIn", login);
    sites.WriteString(name, "PassWord", cipher.EncipherString(password));
    sites.WriteString(name, "Security", "None");
    passwords[name] = password;
}

// A second call with the same name replaces the text, and the path returned stays the same.
QString ProtectionTest::secretFile(const QString& name, const std::string& text, int mode) {
    const QString path = temp.dir() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), qint64(text.size()));
    file.close();
    // Set with chmod once the file exists, so the mode is exact whatever the umask.
    EXPECT_EQ(::chmod(path.toLocal8Bit().constData(), mode_t(mode)), 0);
    return path;
}

ProgramResult ProtectionTest::reg(const QStringList& args, const QProcessEnvironment& env) {
    return runProgram(ZEFRUN_REG_BINARY, args, {}, 60000, env);
}

ProgramResult ProtectionTest::cli(const QStringList& args, const QProcessEnvironment& env,
                                  const QByteArray& input) {
    return runProgram(ZEFRUN_CLI_BINARY, args, input, 60000, env);
}

QProcessEnvironment ProtectionTest::keyringSession() {
    return QProcessEnvironment::systemEnvironment();
}

// Works on a copy, so the test's own process keeps its session bus and display.
QProcessEnvironment ProtectionTest::noKeyring() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// For "Kolvenbra\SiTES\gamma" it opens "Kolvenbra\SiTES" and reads the section "gamma". The path
// needs a backslash. A value that is not there comes back as "<missing>", which tests compare with
// directly.
std::string ProtectionTest::stored(const std::string& path, const std::string& ident) {
    const size_t cut = path.rfind('\\');
    return TRegIniFile(path.substr(0, cut)).ReadString(path.substr(cut + 1), ident, "<missing>");
}

std::vector<std::string> PasswordsTheStoreGivesAway(const std::map<std::string, std::string>& passwords) {
    auto store = RegistryStore::Open(RegistryFilePath());
    std::vector<StoredValue> values;
    collectValues(*store, RegistryStore::kRoot, "HKEY_CURRENT_USER", values);
    // Each key once, with the first place it was found.
    std::map<std::string, std::string> candidates{{kDefaultProfileKey, "the default key"}};
    // The default key is already in the map, so a stored value equal to it is still reported as
    // "the default key".
    for (const StoredValue& value : values)
        for (const std::string& key : keysIn(value.data))
            candidates.emplace(key, value.where);
    std::vector<std::string> given;
    TRegIniFile sites(kSitesPath);
    auto cipher = std::make_unique<TDiamond>();
    for (const auto& [key, where] : candidates) {
        cipher->SetKey(key);
        for (const auto& [site, password] : passwords) {
            const std::string saved = sites.ReadString(site, "PassWord", "");
            // Either way of deciphering counts, and only an exact match with the typed password is
            // a hit. A site is listed once for each key that opens it, so it can appear several
            // times.
            if (DecipherChecked(*cipher, saved) == password || cipher->DecipherString(saved) == password)
                given.push_back(site + " (by " + where + ")");
        }
    }
    return given;
}

bool StoreFilesHold(const QString& store, const std::string& text) {
    for (const QString& file : {store, store + "-wal", store + "-shm"}) {
        QFile f(file);
        // A file that cannot be opened counts as not holding the text, so a store without a -wal
        // or -shm file is no failure. The search is over raw bytes.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(QByteArray::fromStdString(text))) return true;
    }
    return false;
}

// Given no environment of its own, the call relies on the default of runProgram. The args follow
// the method, where dbus-send expects the message's contents.
ProgramResult CallSecretService(const QString& object, const QString& method, const QStringList& args) {
    return runProgram("/usr/bin/dbus-send",
                      QStringList{"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                  "/org/freedesktop/secrets" + object, method} +
                          args);
}
