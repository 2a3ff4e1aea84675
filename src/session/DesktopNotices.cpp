// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's word from the desktop while the window is out of sight: an exchange that
// took long ends, a command fails, or the connection drops without a LOGOFF. Named after
// the site; the text is a reply's first line or the drop, never anything the program sent.
#include "app/MainForm.h"
#include "core/record/RecordSettings.h"
#include "platform/dialogs/DesktopNotification.h"
#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <QAction>

namespace {

bool failed(int code) {
    return code >= 400 && code <= 599;
}

} // namespace

void TfrmMain::DesktopNoticesClick(QObject*) {
    WriteDesktopNotices(DesktopNotices1->isChecked());
}

void TfrmMain::NotifyReplyDone(int code, const std::string& text, int milliseconds) {
    if (failed(code) || milliseconds >= noticeMilliseconds) NotifyOutOfSight(text);
}

void TfrmMain::NotifyOutOfSight(const std::string& text) {
    if (tornDown || !DesktopNotices1->isChecked() || isActiveWindow()) return;
    ShowDesktopNotification(loggedSite, fromBytes(AnsiShownText(text)));
    RequestAttention(this);
}
