// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoDisplay.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds Qt's messages while the guard lives and turns a fatal one into a single line and an exit.
// The constructor installs the handler; the destructor restores the previous one and then replays
// what was held, in order of arrival.
const int kExitNoDisplay = 1;

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

std::vector<HeldMessage>& held() {
    static std::vector<HeldMessage> messages;
    return messages;
}

// Qt's first word on the failure (the platform's own, such as "could not connect to
// display :1"), else its fatal message.
QString reasonFor(const QString& fatal) {
    // The earliest held message wins, cut to its first line; the fatal text serves only when
    // nothing was held.
    const QString reason = held().empty() ? fatal : held().front().text;
    return reason.section('\n', 0, 0).trimmed();
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "zefrun: cannot open a display (%s); zefrun-cli runs commands without one\n",
                     reasonFor(text).toLocal8Bit().constData());
        // _Exit runs no exit handlers or static destructors and need not flush streams, so the
        // line is flushed first.
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    // The context's pointers may not outlast this call, so the category is copied, a null one as
    // empty text.
    held().push_back({type, context.category ? context.category : "", text});
}

} // namespace

TNoDisplayGuard::TNoDisplayGuard() : previous_(qInstallMessageHandler(holdMessage)) {}

TNoDisplayGuard::~TNoDisplayGuard() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : held()) {
        // File, line and function were not kept, so a replayed message carries only its category.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        previous_(message.type, context, message.text);
    }
    held().clear();
}
