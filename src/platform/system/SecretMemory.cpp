// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/SecretMemory.h"

#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>

void MarkNotDumpable() {
    // Neither can fail for a value of 0; the program goes on either way.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Where fs.suid_dumpable is 1 or 2 the kernel still dumps a process that is not
    // dumpable; with no room for a core file it writes none.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

void WipeSecret(std::string& secret) {
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

void WipeSecret(QString& secret) {
    if (!secret.isEmpty()) ::explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

SecretBytes TakeUtf8Secret(QString& text) {
    QByteArray utf8 = text.toUtf8();
    SecretBytes secret(std::string_view(utf8.constData(), size_t(utf8.size())));
    WipeSecret(utf8);
    WipeSecret(text);
    return secret;
}

void WipeSecret(QByteArray& secret) {
    // data() detaches first: bytes shared with another QByteArray are that one's to wipe.
    if (!secret.isEmpty()) ::explicit_bzero(secret.data(), size_t(secret.size()));
    secret.clear();
}
