// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the zefrun-reg program on the store that ZEFRUN_REGISTRY names.
#include <QByteArray>
#include <QStringList>
#include <string>

struct RegToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RegToolResult runRegTool(const QStringList& args, const QByteArray& input = {});
