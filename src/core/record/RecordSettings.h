// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's record: the choices that the window and zefrun-cli share, kept under
// the program's key beside its other options (StoreLayout.h), never among the window's
// settings. Read fresh at each use, so a change by one program holds for the next start
// of the other.
struct RecordSettings {
    static constexpr int kDefaultLogDays = 90;
    static constexpr int kDefaultNoticeSeconds = 5;
    bool keepSessionLogs = false;              // a session log per site
    int logDays = kDefaultLogDays;             // logs older than this many days go at start; 0 keeps all
    bool showTimes = false;                    // the pane's time gutter
    bool desktopNotices = true;                // a word from the desktop while the window is not active
    int noticeSeconds = kDefaultNoticeSeconds; // an exchange this long is worth a word
};

// Missing or unreadable values read as the defaults; nothing is created.
RecordSettings ReadRecordSettings();
// Writes the one value that a menu toggles, creating the options key when missing.
void WriteKeepSessionLogs(bool on);
void WriteShowTimes(bool on);
void WriteDesktopNotices(bool on);
