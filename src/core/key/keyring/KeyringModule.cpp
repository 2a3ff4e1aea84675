// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/keyring/KeyringModule.h"

#include "core/key/keyring/SecretService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <qt6keychain/keychain.h>
#include <string.h>
#include <string>

namespace {

// A keyring that asks the operator to unlock it waits for them; one that never answers
// must not hold the program for ever.
constexpr int kAnswerBoundMs = 120000;
constexpr int kLockedQueryMs = 5000;

int fail(ZefrunKeyringStatus status, const std::string& message, ZefrunKeyringSink sink, void* context) {
    sink(context, message.data(), message.size());
    return status;
}

// Whether the Secret Service's default collection is locked. Locked, it answers a lookup
// whose unlock was refused (or could not be asked, without a display) as if no item were
// there; that is no missing item.
bool defaultCollectionLocked() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kLockedQueryMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

// Runs job to its end; EntryNotFound is told apart from every other failure.
int finish(QKeychain::Job& job, const char* service, const char* item, ZefrunKeyringSink sink,
           void* context) {
    job.setAutoDelete(false);
    job.setKey(QString::fromUtf8(item));
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(kAnswerBoundMs, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (!answered)
        return fail(ZefrunKeyringUnreachable,
                    "the desktop keyring did not answer within " + std::to_string(kAnswerBoundMs / 1000) +
                        " s",
                    sink, context);
    if (job.error() == QKeychain::NoError) return ZefrunKeyringOk;
    if (job.error() == QKeychain::EntryNotFound && defaultCollectionLocked())
        return fail(
            ZefrunKeyringUnreachable,
            "the desktop keyring is locked (its unlock was refused, or there is no display to ask on)", sink,
            context);
    if (job.error() == QKeychain::EntryNotFound)
        return fail(ZefrunKeyringNoSuchItem,
                    std::string("the desktop keyring holds no \"") + service + "\" item for this store", sink,
                    context);
    return fail(ZefrunKeyringUnreachable,
                "the desktop keyring cannot be reached: " + job.errorString().toStdString(), sink, context);
}

// Runs call, so that nothing it throws crosses into the program that loaded the module.
template <typename Call> int guarded(ZefrunKeyringSink sink, void* context, Call call) {
    try {
        return call();
    } catch (const std::exception& failure) {
        return fail(ZefrunKeyringUnreachable, std::string("the desktop keyring failed: ") + failure.what(),
                    sink, context);
    }
}

// The attributes QtKeychain gives an item (its lookups match them, so items written
// before the store's own were added still read), and the store's path and id.
SecretService::Attributes itemAttributes(const char* service, const char* item, const char* storePath,
                                         const char* storeId) {
    return {{QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain")},
            {QStringLiteral("server"), QString::fromUtf8(service)},
            {QStringLiteral("user"), QString::fromUtf8(item)},
            {QStringLiteral("type"), QStringLiteral("plaintext")},
            {QString::fromLatin1(kKeyringStoreAttribute), QString::fromUtf8(storePath)},
            {QString::fromLatin1(kKeyringStoreIdAttribute), QString::fromUtf8(storeId)}};
}

int writeThroughQtKeychain(const char* service, const char* item, const char* text, std::size_t size,
                           ZefrunKeyringSink sink, void* context) {
    QKeychain::WritePasswordJob job(QString::fromUtf8(service));
    job.setTextData(QString::fromUtf8(text, static_cast<qsizetype>(size)));
    return finish(job, service, item, sink, context);
}

} // namespace

extern "C" {

int zefrun_keyring_read(const char* service, const char* item, ZefrunKeyringSink sink, void* context) {
    return guarded(sink, context, [&] {
        QKeychain::ReadPasswordJob job(QString::fromUtf8(service));
        const int status = finish(job, service, item, sink, context);
        if (status == ZefrunKeyringOk) {
            QByteArray text = job.textData().toUtf8();
            sink(context, text.constData(), static_cast<std::size_t>(text.size()));
            // The caller keeps the key in memory of its own; this copy goes now.
            ::explicit_bzero(text.data(), static_cast<std::size_t>(text.size()));
        }
        return status;
    });
}

int zefrun_keyring_write(const char* service, const char* item, const char* text, std::size_t size,
                         const char* storePath, const char* storeId, ZefrunKeyringSink sink, void* context) {
    return guarded(sink, context, [&] {
        QByteArray secret(text, static_cast<qsizetype>(size));
        const QString label =
            QStringLiteral("%1 (%2)").arg(QString::fromUtf8(service), QString::fromUtf8(storePath));
        const auto failure =
            SecretService::WriteItem(label, itemAttributes(service, item, storePath, storeId), secret);
        ::explicit_bzero(secret.data(), static_cast<std::size_t>(secret.size()));
        // A keyring that speaks no Secret Service (a KWallet of its own) takes the item unlabelled.
        if (failure && failure->noService)
            return writeThroughQtKeychain(service, item, text, size, sink, context);
        if (failure) return fail(ZefrunKeyringUnreachable, failure->message.toStdString(), sink, context);
        return static_cast<int>(ZefrunKeyringOk);
    });
}

int zefrun_keyring_items(const char* service, const char* storePath, const char* storeId,
                         ZefrunKeyringSink sink, void* context) {
    return guarded(sink, context, [&] {
        QStringList items;
        const SecretService::Attributes match{
            {QStringLiteral("server"), QString::fromUtf8(service)},
            {QString::fromLatin1(kKeyringStoreAttribute), QString::fromUtf8(storePath)},
            {QString::fromLatin1(kKeyringStoreIdAttribute), QString::fromUtf8(storeId)}};
        const auto failure = SecretService::ItemsWith(match, QStringLiteral("user"), items);
        if (failure && failure->noService) return static_cast<int>(ZefrunKeyringOk);
        if (failure) return fail(ZefrunKeyringUnreachable, failure->message.toStdString(), sink, context);
        const QByteArray text = items.join('\n').toUtf8();
        sink(context, text.constData(), static_cast<std::size_t>(text.size()));
        return static_cast<int>(ZefrunKeyringOk);
    });
}

int zefrun_keyring_delete(const char* service, const char* item, ZefrunKeyringSink sink, void* context) {
    return guarded(sink, context, [&] {
        QKeychain::DeletePasswordJob job(QString::fromUtf8(service));
        return finish(job, service, item, sink, context);
    });
}
}
