// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/RecordSettings.h"

#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

namespace {

using namespace StoreLayout;

// Reads and writes the shared choices as values under the program's key, switches as the texts "1"
// and "0". Reading starts from a RecordSettings with its defaults and passes the field's present
// value as the fallback, so a missing or odd value leaves the field unchanged. Writing touches one
// value per call and leaves the others alone.
bool readSwitch(TRegIniFile& reg, const char* name, bool def) {
    const std::string text = reg.ReadString(kOptionsKey, name, "");
    if (text == "1") return true;
    if (text == "0") return false;
    return def;
}

int readCount(TRegIniFile& reg, const char* name, int def) {
    // Zero passes through, since for logDays it means keeping the logs; a negative number falls
    // back to the default.
    const int number = reg.ReadInteger(kOptionsKey, name, def);
    return number < 0 ? def : number;
}

void writeSwitch(const char* name, bool on) {
    TRegIniFile reg("");
    // Opened with creation allowed, unlike the read. A key that still cannot be opened ends in an
    // exception, which callers of the Write functions must expect.
    if (!reg.OpenKey(kProgramKey, true)) throw Exception(std::string("Failed to create key ") + kProgramKey);
    reg.WriteString(kOptionsKey, name, on ? "1" : "0");
}

} // namespace

RecordSettings ReadRecordSettings() {
    RecordSettings settings;
    TRegIniFile reg("");
    if (!reg.OpenKey(kProgramKey, false)) return settings;
    try {
        // An exception skips the reads after it: fields already read keep their stored values, the
        // later ones their defaults.
        settings.keepSessionLogs = readSwitch(reg, kKeepSessionLogsValue, settings.keepSessionLogs);
        settings.logDays = readCount(reg, kSessionLogDaysValue, settings.logDays);
        settings.showTimes = readSwitch(reg, kShowTimesValue, settings.showTimes);
        settings.desktopNotices = readSwitch(reg, kDesktopNoticesValue, settings.desktopNotices);
        settings.noticeSeconds = readCount(reg, kNoticeSecondsValue, settings.noticeSeconds);
    } catch (const Exception&) {
        // A value of another type than text: the defaults, as for a missing one.
    }
    return settings;
}

void WriteKeepSessionLogs(bool on) {
    writeSwitch(kKeepSessionLogsValue, on);
}

void WriteShowTimes(bool on) {
    writeSwitch(kShowTimesValue, on);
}

void WriteDesktopNotices(bool on) {
    writeSwitch(kDesktopNoticesValue, on);
}
