// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's word to a screen reader as an exchange ends: its summary, spoken while the
// window is active (out of sight the desktop's notices speak instead).
#include "app/MainForm.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/SpokenNotice.h"

void TfrmMain::AnnounceReply(int code) {
    const std::string summary = replySummary.finish(code);
    if (tornDown || summary.empty() || !isActiveWindow()) return;
    ReplyNotice->tell(fromBytes(summary));
}
