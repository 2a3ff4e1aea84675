// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader on arbitrary file contents. The input's first line names the section to
// read; the rest is the file. Reading never fails, a read gives one value per entry, and
// a file written back reads again to the same entries.
#include "persistence/IniFile.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir dir;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t eol = input.find('\n');
    const std::string section = input.substr(0, eol);
    const std::string file = eol == std::string::npos ? std::string() : input.substr(eol + 1);

    const std::string path = writeFile(dir.filePath("fuzz.ini").toStdString(), file);
    TIniFile ini(path);
    const auto values = ini.ReadSectionValues(section);
    if (values.size() != ini.ReadSectionData(section).size()) std::abort();
    for (const std::string& line : values)
        if (line.find('=') == std::string::npos) std::abort();

    ini.UpdateFile();
    if (TIniFile(path).ReadSectionValues(section) != values) std::abort();
    return 0;
}
