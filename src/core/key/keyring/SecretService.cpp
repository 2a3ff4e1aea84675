// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/keyring/SecretService.h"

#include "core/key/keyring/SecretPrompt.h"
#include "core/key/keyring/SecretTransport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <string.h>

namespace {

// Writes items to the Secret Service's default collection and looks items up by their attributes.
// WriteItem opens a SecretTransport session, has unlockedDefault find and unlock the collection,
// encodes the secret for that session and sends it with CreateItem, waiting for a prompt where the
// service wants one. ItemsWith reads attributes only, so it needs neither a session nor an unlock.
// Both reach the bus through call and property, which turn an error into a Failure; one from
// WriteItem with noService set sends the keyring module to QtKeychain instead.
const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
// A D-Bus object path cannot be empty, so the service says "none" with the root path.
const QString kNoObject = QStringLiteral("/");

// An operator asked to unlock takes their time; a service that never answers must not
// hold the program for ever.
constexpr int kCallBoundMs = 25000;
constexpr int kPromptBoundMs = 120000;

using SecretService::Failure;

// The Secret Service's Secret struct, (oayays).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Both operators must stream the fields in the order of the signature: object path, two byte
// arrays, string. Another order would marshal another D-Bus type than CreateItem takes.
QDBusArgument& operator<<(QDBusArgument& out, const Secret& secret) {
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& secret) {
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

} // namespace

// Must stand at global scope, so the unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(Secret)

namespace {

void registerTypes() {
    // The static's initialiser runs once, however often this is called. It must have run before a
    // Secret or an Attributes map is put in a message, or QtDBus cannot marshal it.
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<SecretService::Attributes>();
        return true;
    }();
    (void)registered;
}

// The reply of method on the object at path; a failure names the method.
std::optional<Failure> call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& args, QDBusMessage& reply) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    reply = QDBusConnection::sessionBus().call(message, QDBus::Block, kCallBoundMs);
    // A reply without arguments counts as a failure too, so callers may read argument 0 unchecked;
    // those that need argument 1 check the size themselves.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) return std::nullopt;
    return Failure{QStringLiteral("the desktop keyring refused %1: %2").arg(method, reply.errorMessage())};
}

std::optional<Failure> property(const QString& path, const QString& interface, const QString& name,
                                QVariant& value) {
    QDBusMessage reply;
    if (auto failure = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {interface, name}, reply))
        return failure;
    // Get hands the value over inside a D-Bus variant, hence the two steps of unwrapping.
    value = reply.arguments().at(0).value<QDBusVariant>().variant();
    return std::nullopt;
}

// Returned when Unlock's reply is too short to name a prompt, and when the prompt is dismissed,
// fails or goes unanswered.
const Failure kLocked{QStringLiteral(
    "the desktop keyring is locked (its unlock was refused, or there is no display to ask on)")};

// The default collection, unlocked (asking the operator where it is locked).
std::optional<Failure> unlockedDefault(QString& collection) {
    QDBusMessage reply;
    if (auto failure = call(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"),
                            {QStringLiteral("default")}, reply))
        return failure;
    collection = reply.arguments().at(0).value<QDBusObjectPath>().path();
    // No default collection yet: QtKeychain's own way makes one.
    if (collection == kNoObject)
        return Failure{QStringLiteral("the desktop keyring has no default collection"), true};
    QVariant locked;
    if (auto failure = property(collection, QStringLiteral("org.freedesktop.Secret.Collection"),
                                QStringLiteral("Locked"), locked))
        return failure;
    if (!locked.toBool()) return std::nullopt;
    const QList<QDBusObjectPath> which{QDBusObjectPath(collection)};
    if (auto failure = call(kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                            {QVariant::fromValue(which)}, reply))
        return failure;
    if (reply.arguments().size() < 2) return kLocked;
    // Unlock answers with the objects it unlocked at once and the path of a prompt. Where no
    // prompt is needed that path is "/", which Run reports as Completed without waiting.
    const QString prompt = reply.arguments().at(1).value<QDBusObjectPath>().path();
    if (SecretPrompt::Run(prompt, kPromptBoundMs) != SecretPrompt::Completed) return kLocked;
    return std::nullopt;
}

QList<QDBusObjectPath> pathsOf(const QVariant& argument) {
    return qdbus_cast<QList<QDBusObjectPath>>(argument);
}

} // namespace

namespace SecretService {

std::optional<Failure> WriteItem(const QString& label, const Attributes& attributes,
                                 const QByteArray& secret) {
    registerTypes();
    // Lives until WriteItem returns: the Secret sent below names its session, and the destructor
    // closes it.
    SecretTransport transport;
    bool noService = false;
    // Opened before the collection is looked at, so a session bus without the service is reported
    // as noService before anything else is asked of it.
    if (auto why = transport.Open(noService)) return Failure{*why, noService};
    QString collection;
    if (auto failure = unlockedDefault(collection)) return failure;
    Secret sent{transport.Session(), {}, {}, QStringLiteral("text/plain")};
    // Fills parameters and value, which start out empty; both stay as Encode left them until
    // CreateItem has been called.
    if (auto why = transport.Encode(secret, sent.parameters, sent.value)) return Failure{*why};
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), label},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)},
    };
    QDBusMessage reply;
    // The last argument, true, is the replace flag: without it, a second write with the same
    // attributes would add a second item.
    std::optional<Failure> failure =
        call(collection, QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"),
             {properties, QVariant::fromValue(sent), true}, reply);
    // Our copy of what crossed; the bus library's own buffers are gone with the message.
    ::explicit_bzero(sent.value.data(), static_cast<size_t>(sent.value.size()));
    if (failure) return failure;
    if (reply.arguments().size() < 2) return Failure{QStringLiteral("the desktop keyring made no item")};
    // Argument 0, the item's path, is not used: while a prompt is pending there is no item yet,
    // and only a completed prompt makes the write count.
    const QString prompt = reply.arguments().at(1).value<QDBusObjectPath>().path();
    if (SecretPrompt::Run(prompt, kPromptBoundMs) != SecretPrompt::Completed)
        return Failure{QStringLiteral("the desktop keyring's item was not confirmed")};
    return std::nullopt;
}

std::optional<Failure> ItemsWith(const Attributes& match, const QString& attribute, QStringList& values) {
    registerTypes();
    QDBusMessage reply;
    if (auto failure = call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
                            {QVariant::fromValue(match)}, reply))
        return failure;
    QList<QDBusObjectPath> items;
    // SearchItems answers with two lists, the unlocked items and the locked ones. Joining them
    // lets an item in a locked collection be found too.
    for (const QVariant& found : reply.arguments())
        items += pathsOf(found);
    for (const QDBusObjectPath& item : items) {
        QVariant attributes;
        // A failure part way ends the search, with the values found so far left in values.
        if (auto failure = property(item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                    QStringLiteral("Attributes"), attributes))
            return failure;
        // An item without the attribute gives an empty string here and is passed over. Equal
        // values of two items are both kept.
        const QString value = qdbus_cast<Attributes>(attributes).value(attribute);
        if (!value.isEmpty()) values.push_back(value);
    }
    return std::nullopt;
}

} // namespace SecretService
