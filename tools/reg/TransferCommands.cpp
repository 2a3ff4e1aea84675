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
#include "core/StoreLayout.h"
#include "core/key/KeyProtection.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Standard input is copied in pieces of this size.
constexpr size_t kPieceBytes = 64 * 1024;

// A file is read as it is imported. Standard input is first kept in a temporary file (its
// owner's only), so the store's write lock waits for no pipe or terminal.
std::unique_ptr<QIODevice> openInput(const std::string& file) {
    if (file != "-") {
        auto in = std::make_unique<QFile>(QString::fromLocal8Bit(file));
        if (!in->open(QIODevice::ReadOnly))
            throw ToolError(kExitBadInput,
                            "cannot read " + file + ": " + in->errorString().toLocal8Bit().toStdString());
        return in;
    }
    auto spool = std::make_unique<QTemporaryFile>();
    if (!spool->open()) throw ToolError(kExitBadInput, "cannot keep the standard input in a temporary file");
    std::vector<char> piece(kPieceBytes);
    for (size_t got; (got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0;)
        if (spool->write(piece.data(), qint64(got)) != qint64(got))
            throw ToolError(kExitBadInput, "cannot keep the standard input in a temporary file: " +
                                               spool->errorString().toLocal8Bit().toStdString());
    if (std::ferror(stdin)) throw ToolError(kExitBadInput, "cannot read the standard input");
    spool->seek(0);
    return spool;
}

// The file is written whole or not at all; a new file is for its owner only, as the store is.
class Output {
public:
    explicit Output(const std::string& file) : file_(file), out_(QString::fromLocal8Bit(file)) {
        // The values go out as stored, escape sequences and enciphered bytes and all: a
        // terminal would take them as commands. As gzip, then, only to a file or a pipe.
        if (file == "-" && isatty(STDOUT_FILENO))
            throw ToolError(kExitBadInput,
                            "export writes the values as stored, not to a terminal: name a file, "
                            "or pipe it on (zefrun-reg export KEY - | less)");
        if (file == "-") return;
        const bool existed = QFile::exists(out_.fileName());
        if (!out_.open(QIODevice::WriteOnly) ||
            (!existed && !out_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)))
            failed();
    }
    void write(std::string_view bytes) {
        if (file_ == "-") {
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
                throw ToolError(kExitBadInput,
                                std::string("cannot write the standard output: ") + std::strerror(errno));
        } else if (out_.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            failed();
        }
    }
    void finish() {
        if (file_ == "-") {
            if (std::fflush(stdout) != 0)
                throw ToolError(kExitBadInput,
                                std::string("cannot write the standard output: ") + std::strerror(errno));
        } else if (!out_.commit()) {
            failed();
        }
    }

private:
    [[noreturn]] void failed() {
        throw ToolError(kExitBadInput,
                        "cannot write " + file_ + ": " + out_.errorString().toLocal8Bit().toStdString());
    }

    std::string file_;
    QSaveFile out_;
};

// The changes of a file into the store. A file names each key by its whole path, and the
// next key mostly lies below the last one or beside it: the keys of the last path are
// kept, so each key line costs the levels it adds, not its depth.
class Importer {
public:
    explicit Importer(RegistryStore& store) : store_(store) {}

    void apply(const RegFileChange& change) {
        switch (change.kind) {
        case RegFileChange::CreateKey:
            open(change.key);
            break;
        case RegFileChange::DeleteKey:
            names_.clear();
            ids_.clear();
            if (auto found = store_.FindKey(RegistryStore::kRoot, change.key)) store_.DeleteKey(*found);
            break;
        case RegFileChange::SetValue:
            // The import is one group already: no savepoint per value.
            store_.PutValue(current(), change.name, change.type, change.data);
            break;
        case RegFileChange::DeleteValue:
            store_.DeleteValue(current(), change.name);
            break;
        }
    }

private:
    RegistryStore::KeyId current() const { return ids_.empty() ? RegistryStore::kRoot : ids_.back(); }

    void open(const std::vector<std::string>& path) {
        size_t common = 0;
        while (common < names_.size() && common < path.size() && SameName(names_[common], path[common]))
            ++common;
        names_.resize(common);
        ids_.resize(common);
        for (size_t i = common; i < path.size(); ++i) {
            ids_.push_back(store_.CreateKey(current(), {path[i]}));
            names_.push_back(path[i]);
        }
    }

    RegistryStore& store_;
    // The path of the key the values go into, and its keys' ids level by level.
    std::vector<std::string> names_;
    std::vector<RegistryStore::KeyId> ids_;
};

} // namespace

int RunExport(const Arguments& args) {
    const bool keyGiven = args.positional.size() == 2;
    const std::vector<std::string> names =
        keyGiven ? ParseKeyPath(FromConsole(args.positional[0]), false) : std::vector<std::string>();
    Output out(args.positional.back());
    auto store = OpenStore();
    // One read transaction, so the file shows the store at one moment; it takes no write
    // lock, so a slow reader of the output holds up no program that saves.
    Protection protection = Protection::None;
    {
        StoreTransaction snapshot(*store, StoreTransaction::Read);
        WriteRegFile(*store, RequireKey(*store, names), [&](std::string_view bytes) { out.write(bytes); });
        protection = ReadProtection().kind;
        snapshot.Commit();
    }
    out.finish();
    if (protection != Protection::None)
        std::fprintf(stderr,
                     "zefrun-reg: the PassWord values are written as stored, under the key that %s protects: "
                     "the file's passwords work only with that key\n",
                     ProtectionText(protection).c_str());
    return kExitOk;
}

int RunImport(const Arguments& args) {
    const std::string& file = args.positional[0];
    const std::string source = file == "-" ? std::string("standard input") : file;
    const std::unique_ptr<QIODevice> in = openInput(file);
    auto store = OpenStore();
    // One transaction: a file with an error anywhere changes nothing.
    StoreTransaction transaction(*store);
    const auto protectedBefore = ProtectedStoreValues(*store);
    Importer importer(*store);
    int line = 0;
    const auto refused = [&](int at, const std::string& why) {
        return ToolError(kExitBadInput,
                         source + ": line " + std::to_string(at) + ": " + why + "; nothing was imported");
    };
    try {
        ReadRegFile(*in, [&](const RegFileChange& change) {
            line = change.line;
            importer.apply(change);
        });
    } catch (const RegFileError& error) {
        throw refused(error.line(), error.Message());
    } catch (const ERegistryException& error) {
        throw refused(line, ToConsole(error.Message()));
    }
    // A file must not take the protection off, nor swap the key under the saved passwords.
    if (protectedBefore && ProtectedStoreValues(*store) != protectedBefore)
        throw ToolError(kExitBadInput, source + ": it changes how the saved passwords are protected (" +
                                           FullKeyPath({StoreLayout::kProgramKey, StoreLayout::kOptionsKey}) +
                                           "); only protect, unprotect and rekey change "
                                           "that; nothing was imported");
    transaction.Commit();
    return kExitOk;
}
