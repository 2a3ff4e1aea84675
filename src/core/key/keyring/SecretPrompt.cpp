// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/keyring/SecretPrompt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>

namespace {

// Run subscribes to the prompt's Completed signal, asks the service to show the prompt, then turns
// an event loop until the completed slot has recorded the answer or the bound runs out. The slot
// leaves the answer in the object's fields, from which Run picks the Outcome.
const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

} // namespace

SecretPrompt::Outcome SecretPrompt::Run(const QString& path, int boundMs, QDBusVariant* result) {
    if (path == QLatin1String("/")) return Completed;
    SecretPrompt prompt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribed before Prompt is called, so that a quick answer is not missed.
    if (!bus.connect(kService, path, kPromptInterface, QStringLiteral("Completed"), &prompt,
                     SLOT(completed(bool, QDBusVariant))))
        return Failed;
    QEventLoop loop;
    QObject::connect(&prompt, &SecretPrompt::answered, &loop, &QEventLoop::quit);
    // The clock starts before the blocking call: of 120000 ms, a Prompt call that takes 5000
    // leaves the loop about 115000.
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    // No window of ours to stand over: the empty window id.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, path, kPromptInterface, QStringLiteral("Prompt"));
    call << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, boundMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return Failed;
    if (!prompt.answered_) loop.exec();
    bus.disconnect(kService, path, kPromptInterface, QStringLiteral("Completed"), &prompt,
                   SLOT(completed(bool, QDBusVariant)));
    // The loop ends alike on an answer and on the timer; answered_ tells them apart.
    if (!prompt.answered_) return Unanswered;
    if (prompt.dismissed_) return Dismissed;
    if (result) *result = prompt.result_;
    return Completed;
}

void SecretPrompt::completed(bool dismissed, const QDBusVariant& result) {
    answered_ = true;
    dismissed_ = dismissed;
    result_ = result;
    emit answered();
}
