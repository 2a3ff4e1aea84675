// SPDX-License-Identifier: GPL-3.0-or-later
// The registry file reader on arbitrary bytes: it hands on changes or raises RegFileError,
// nothing else; no change it hands on names a key with an empty name, and a value comes
// only after a key to put it in.
#include "RegFileError.h"
#include "RegFileReader.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    bool inKey = false;
    try {
        ReadRegFile(in, [&](const RegFileChange& change) {
            for (const std::string& name : change.key)
                if (name.empty()) std::abort();
            if (change.kind == RegFileChange::CreateKey || change.kind == RegFileChange::DeleteKey)
                inKey = change.kind == RegFileChange::CreateKey;
            else if (!inKey)
                std::abort();
        });
    } catch (const RegFileError& error) {
        if (error.line() < 1) std::abort();
    }
    return 0;
}
