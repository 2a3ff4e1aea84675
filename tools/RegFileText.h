// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a registry file, decoded: UTF-16LE after its byte order mark, UTF-8 with
// or without one, and Windows-1252 for a file that begins "REGEDIT4" without a mark.
#include <QString>
#include <QStringList>
#include <string>

// Raises RegFileError for bytes that are not valid in the file's encoding, naming the line.
QStringList RegFileLines(const std::string& bytes);
