// SPDX-License-Identifier: GPL-3.0-or-later
// Each keyring item a store's key change writes names the store in the real GNOME
// Keyring: its label and its attributes give the store file's path and the store's id, as
// the Secret Service shows them to Seahorse or `secret-tool search`. Items written before
// they were labelled still read, and the next key change removes the store's items that
// no record uses, found by those attributes, and no other store's.
#include "ProtectionFixture.h"
#include "form/FormHarness.h"

#include <QAction>
#include <QFileInfo>

namespace {

const std::string kOptions = "Kolvenbra\\Options";
const char kItemName[] = "Zefrun saved-site key";

// Another program on the session's Secret Service (python3-dbus): "list" prints each item
// of the default collection as its label, its attributes (name=value, by name, joined by
// ';') and its secret, read through a plain session, tab-separated; "add SECRET LABEL
// NAME=VALUE..." writes one; "delete NAME=VALUE..." removes every item that carries them.
const char* const kSecretTool = R"(
import dbus, sys
bus = dbus.SessionBus()
def obj(path, iface): return dbus.Interface(bus.get_object("org.freedesktop.secrets", path), iface)
service = obj("/org/freedesktop/secrets", "org.freedesktop.Secret.Service")
_, session = service.OpenSession("plain", dbus.String("", variant_level=1))
collection = "/org/freedesktop/secrets/aliases/default"
def pairs(args): return dbus.Dictionary(dict(a.split("=", 1) for a in args), signature="ss")
if sys.argv[1] == "list":
    props = obj(collection, "org.freedesktop.DBus.Properties")
    for item in props.Get("org.freedesktop.Secret.Collection", "Items"):
        p = obj(item, "org.freedesktop.DBus.Properties")
        attrs = p.Get("org.freedesktop.Secret.Item", "Attributes")
        secret = obj(item, "org.freedesktop.Secret.Item").GetSecret(session)
        print("\t".join([str(p.Get("org.freedesktop.Secret.Item", "Label")),
                         ";".join(k + "=" + attrs[k] for k in sorted(attrs)), bytes(secret[2]).decode()]))
elif sys.argv[1] == "add":
    props = {"org.freedesktop.Secret.Item.Label": sys.argv[3],
             "org.freedesktop.Secret.Item.Attributes": pairs(sys.argv[4:])}
    obj(collection, "org.freedesktop.Secret.Collection").CreateItem(
        props, (session, b"", dbus.ByteArray(sys.argv[2].encode()), "text/plain"), True)
elif sys.argv[1] == "delete":
    unlocked, locked = service.SearchItems(pairs(sys.argv[2:]))
    for item in list(unlocked) + list(locked): obj(item, "org.freedesktop.Secret.Item").Delete()
)";

struct Item {
    std::string label;
    std::string attributes;
    std::string secret;
};

std::vector<Item> keyringItems() {
    const ProgramResult listed = runProgram("/usr/bin/python3", {"-c", kSecretTool, "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<Item> items;
    for (const QString& line : QString::fromStdString(listed.out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.size() == 3)
            items.push_back({fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString()});
    }
    return items;
}

void secretTool(const QStringList& args) {
    const ProgramResult run = runProgram("/usr/bin/python3", QStringList{"-c", kSecretTool} + args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// QtKeychain's attributes of an item of the program, as the items before labels had them.
QStringList plainAttributes(const std::string& item) {
    return {"xdg:schema=org.qt.keychain", QString("server=") + kItemName, "type=plaintext",
            "user=" + QString::fromStdString(item)};
}

} // namespace

class KeyringLabel : public ProtectionTest {
protected:
    void SetUp() override { saveSite("alpha", "bob", "Sup3r-S3cret-alpha"); }
    // The store every program here uses: the window's.
    std::string storePath() { return QFileInfo(h.store().path()).absoluteFilePath().toStdString(); }
    // The attributes the item in force should carry, as listed.
    std::string labelledAttributes(const std::string& item) {
        return "server=" + std::string(kItemName) + ";store=" + storePath() +
               ";store-id=" + stored(kOptions, "StoreId") + ";type=plaintext;user=" + item +
               ";xdg:schema=org.qt.keychain";
    }

    FormHarness h{false};
};

TEST_F(KeyringLabel, EveryKeyChangeLabelsItsItemWithTheStoresPathAndId) {
    h.create(false);
    const struct {
        const char* what;
        QStringList change; // zefrun-reg's arguments; none: the window's menu
    } cases[] = {
        {"zefrun-reg protect keyring", {"protect", "keyring"}},
        {"zefrun-reg rekey", {"rekey"}},
        {"the window's menu", {}},
    };
    std::string storeId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change.isEmpty()) {
            h.dialogs().answerQuestion(0); // Desktop Keyring
            h->ProtectPasswords1->trigger();
        } else {
            const ProgramResult run = reg(c.change);
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        const std::string item = stored(kOptions, "KeyringItem");
        if (storeId.empty()) storeId = stored(kOptions, "StoreId");
        EXPECT_EQ(storeId.size(), 32u);
        EXPECT_EQ(stored(kOptions, "StoreId"), storeId) << "the store keeps its id";
        const std::vector<Item> items = keyringItems();
        ASSERT_EQ(items.size(), 1u) << "the old key's item is gone";
        EXPECT_EQ(items[0].label, std::string(kItemName) + " (" + storePath() + ")");
        EXPECT_EQ(items[0].attributes, labelledAttributes(item));
        // What crossed the bus enciphered is the key the store's passwords are under.
        EXPECT_EQ(items[0].secret.size(), 64u);
        const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(KeyringLabel, AnItemWrittenBeforeLabelsStillReadsAndTheNextChangeLabelsItsSuccessor) {
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const std::string item = stored(kOptions, "KeyringItem");
    const std::vector<Item> labelled = keyringItems();
    ASSERT_EQ(labelled.size(), 1u);
    // The item as an earlier release wrote it: QtKeychain's attributes, its label.
    secretTool(QStringList{"delete"} + plainAttributes(item));
    secretTool(QStringList{"add", QString::fromStdString(labelled[0].secret), kItemName} +
               plainAttributes(item));
    ASSERT_EQ(keyringItems().size(), 1u);
    ASSERT_EQ(keyringItems()[0].attributes, "server=" + std::string(kItemName) + ";type=plaintext;user=" +
                                                item + ";xdg:schema=org.qt.keychain");

    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    const ProgramResult rekey = reg({"rekey"});
    ASSERT_EQ(rekey.exitCode, 0) << rekey.err;
    const std::vector<Item> after = keyringItems();
    ASSERT_EQ(after.size(), 1u) << "the unlabelled item went with the change";
    EXPECT_EQ(after[0].attributes, labelledAttributes(stored(kOptions, "KeyringItem")));
}

TEST_F(KeyringLabel, TheNextChangeRemovesTheStoresUnusedItemsByTheirLabelsAndNoOtherStores) {
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const QString id = QString::fromStdString(stored(kOptions, "StoreId"));
    const QString path = QString::fromStdString(storePath());
    const auto labels = [&](const QString& item, const QString& storePath, const QString& storeId) {
        return plainAttributes(item.toStdString()) + QStringList{"store=" + storePath, "store-id=" + storeId};
    };
    const struct {
        const char* what;
        QStringList attributes;
        bool stays;
    } cases[] = {
        // As a store restored from a copy older than its last change leaves one: no note of it.
        {"this store's, unused and unnoted", labels("0badc0de", path, id), false},
        {"a copy's of this store elsewhere", labels("c0ffee01", path + ".copy", id), true},
        {"another store's at this path before", labels("c0ffee02", path, "another"), true},
        {"a program's of its own", {"server=Another program", "user=c0ffee03"}, true},
    };
    for (const auto& c : cases)
        secretTool(QStringList{"add", "secret", c.what} + c.attributes);
    const ProgramResult rekey = reg({"rekey"});
    ASSERT_EQ(rekey.exitCode, 0) << rekey.err;
    EXPECT_EQ(rekey.err, "");
    std::vector<std::string> left;
    for (const Item& item : keyringItems())
        left.push_back(item.label);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::count(left.begin(), left.end(), c.what), c.stays ? 1 : 0);
    }
    EXPECT_EQ(left.size(), 4u) << "the three that stay and the item in force";
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(KeyringLabel, ALockedKeyringRefusesTheNewItemAndNothingChanges) {
    // Locked through the Secret Service itself; its unlock prompt has no display to show on.
    const ProgramResult lock = CallSecretService("", "org.freedesktop.Secret.Service.Lock",
                                                 {"array:objpath:/org/freedesktop/secrets/aliases/default"});
    ASSERT_EQ(lock.exitCode, 0) << lock.err;
    const ProgramResult protect = reg({"protect", "keyring"});
    EXPECT_EQ(protect.exitCode, 2);
    EXPECT_EQ(protect.err,
              "zefrun-reg: cannot keep the key in the desktop keyring: the desktop keyring is locked "
              "(its unlock was refused, or there is no display to ask on); nothing was changed\n");
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "<missing>") << "the default key, as before";
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}
