// SPDX-License-Identifier: GPL-3.0-or-later
// export [KEY] FILE|- and import FILE|-: the store to and from registry editor files.
#include "Commands.h"
#include "ConsoleText.h"
#include "KeyPathText.h"
#include "RegFileError.h"
#include "RegFileReader.h"
#include "RegFileWriter.h"
#include "StoreAccess.h"
#include "ToolError.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/ConsoleIo.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Moves registry editor text between the store and a file or standard stream, "-" standing for the
// stream. An export builds its whole text inside one transaction and writes it out afterwards. An
// import parses its whole input first, then applies the changes in order inside a transaction that
// is committed only after the last one. Failures leave as ToolError, with a message and an exit
// code.
std::string readInput(const std::string& file) {
    if (file == "-") {
        const auto bytes = readAllOf(stdin);
        if (!bytes) throw ToolError(kExitBadInput, "cannot read the standard input");
        return *bytes;
    }
    QFile in(QString::fromLocal8Bit(file));
    if (!in.open(QIODevice::ReadOnly))
        throw ToolError(kExitBadInput,
                        "cannot read " + file + ": " + in.errorString().toLocal8Bit().toStdString());
    return in.readAll().toStdString();
}

// Written whole or not at all; a new file is for its owner only, as the store is.
void writeOutput(const std::string& file, const std::string& bytes) {
    if (file == "-") {
        // A buffered write can fail as late as the flush, as on a full disk, so success needs the
        // full count and a flush without error.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
            throw ToolError(kExitBadInput,
                            std::string("cannot write the standard output: ") + std::strerror(errno));
        return;
    }
    const QString path = QString::fromLocal8Bit(file);
    const bool existed = QFile::exists(path);
    QSaveFile out(path);
    // Each step runs only if the one before it succeeded. The permissions are narrowed before the
    // first byte is written, and the commit that puts the file in place comes last, so a failure
    // before it leaves an old file as it was.
    const bool written = out.open(QIODevice::WriteOnly) &&
                         (existed || out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
                         out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
                         out.commit();
    if (!written)
        throw ToolError(kExitBadInput,
                        "cannot write " + file + ": " + out.errorString().toLocal8Bit().toStdString());
}

// Deletions look the key up and do nothing when it is missing, where CreateKey would make it just
// to delete from it. Setting a value creates its key on the way.
void apply(RegistryStore& store, const RegFileChange& change) {
    switch (change.kind) {
    case RegFileChange::CreateKey:
        store.CreateKey(RegistryStore::kRoot, change.key);
        break;
    case RegFileChange::DeleteKey:
        if (auto key = store.FindKey(RegistryStore::kRoot, change.key)) store.DeleteKey(*key);
        break;
    case RegFileChange::SetValue:
        store.SetValue(store.CreateKey(RegistryStore::kRoot, change.key), change.name, change.type,
                       change.data);
        break;
    case RegFileChange::DeleteValue:
        if (auto key = store.FindKey(RegistryStore::kRoot, change.key)) store.DeleteValue(*key, change.name);
        break;
    }
}

} // namespace

int RunExport(const Arguments& args) {
    const bool keyGiven = args.positional.size() == 2;
    const std::vector<std::string> names =
        keyGiven ? ParseKeyPath(FromConsole(args.positional[0]), false) : std::vector<std::string>();
    auto store = OpenStore();
    std::string text;
    {
        // One transaction, so the file shows the store at one moment.
        StoreTransaction snapshot(*store);
        text = WriteRegFile(*store, RequireKey(*store, names));
        snapshot.Commit();
    }
    // Written after the transaction has ended, so a slow pipe does not hold it open.
    writeOutput(args.positional.back(), text);
    return kExitOk;
}

int RunImport(const Arguments& args) {
    const std::string& file = args.positional[0];
    const std::string source = file == "-" ? std::string("standard input") : file;
    std::vector<RegFileChange> changes;
    try {
        // Parsed whole before the store is opened: a syntax error on the last line ends the import
        // with no change made.
        changes = ReadRegFile(readInput(file));
    } catch (const RegFileError& error) {
        throw ToolError(kExitBadInput,
                        source + ": line " + std::to_string(error.Line()) + ": " + error.what());
    }
    auto store = OpenStore();
    StoreTransaction transaction(*store);
    for (const auto& change : changes) {
        try {
            apply(*store, change);
        } catch (const ERegistryException& error) {
            // Leaves before Commit, so the changes applied from earlier lines are not kept.
            throw ToolError(kExitBadInput, source + ": line " + std::to_string(change.line) + ": " +
                                               error.Message() + "; nothing was imported");
        }
    }
    transaction.Commit();
    return kExitOk;
}
