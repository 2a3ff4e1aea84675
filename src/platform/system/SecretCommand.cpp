// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/SecretCommand.h"

#include "platform/system/Exception.h"
#include "platform/system/SecretMemory.h"

#include <QProcess>

namespace {

// The last line of what the command said on its standard error, one line.
std::string lastErrorLine(QProcess& process) {
    // Trimming the whole output first drops trailing line ends, so "a\nb\n" yields ": b" rather
    // than an empty last line.
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    std::string line = lines.isEmpty() ? std::string() : lines.last().trimmed().toStdString();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line.empty() ? line : ": " + line;
}

} // namespace

SecretBytes ReadCommandFirstLine(const std::string& command, int timeoutMs) {
    const std::string named = "the master password command '" + command + "'";
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start("/bin/sh", {"-c", QString::fromLocal8Bit(command)});
    if (!process.waitForStarted())
        throw Exception(named + " cannot start: " + process.errorString().toStdString());
    if (!process.waitForFinished(timeoutMs)) {
        // The second wait lets the killed shell be reaped before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        throw Exception(named + " did not finish within " + std::to_string(timeoutMs / 1000) + " s");
    }
    QByteArray out = process.readAllStandardOutput();
    // Declared after out, so it is destroyed first, while out still exists; it runs on the throws
    // below as well as on return.
    const struct Wipe {
        QByteArray& bytes;
        ~Wipe() { WipeSecret(bytes); }
    } wipe{out};
    // Tested before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        throw Exception(named + " ended by a signal" + lastErrorLine(process));
    if (process.exitCode() != 0)
        throw Exception(named + " failed with exit code " + std::to_string(process.exitCode()) +
                        lastErrorLine(process));
    // "abc\r\nx" gives end 4, then 3 without the carriage return; output with no line feed counts
    // as one line.
    qsizetype end = out.indexOf('\n');
    if (end < 0) end = out.size();
    if (end > 0 && out[end - 1] == '\r') --end;
    if (end == 0) throw Exception(named + " wrote no password on its first line");
    // The result is built before the wipe runs, so it copies the bytes while they are intact.
    return SecretBytes(std::string_view(out.constData(), size_t(end)));
}
