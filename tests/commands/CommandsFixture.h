// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window next to a scripted glftpd, with helpers to log in and to click bar
// items the way the operator does.
#include "QtPrinting.h"
#include "ScriptedFtpServer.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class CommandsTest : public ::testing::Test {
protected:
    void logIn() {
        h->FTP->Host = server.host();
        h->FTP->Port = server.port();
        h->FTP->UserID = "admin";
        h->FTP->Password = SecretBytes("secret");
        h->FTP->Connect();
        ASSERT_TRUE(waitUntil([this] { return h->FTP->Connected(); }));
        sentBefore_ = server.received().size();
    }

    // The SITE lines the server received since the login, or since the last call.
    std::vector<std::string> takeSent() {
        std::vector<std::string> lines;
        const auto& received = server.received();
        for (size_t i = sentBefore_; i < received.size(); ++i)
            if (received[i].rfind("SITE", 0) == 0) lines.push_back(received[i]);
        sentBefore_ = received.size();
        return lines;
    }

    TAutoOutLookBar* bar() { return h->OutLookBar; }

    TAutoOutLookItem* itemOf(int group, const QString& caption) {
        TAutoOutLookGroup* g = bar()->group(group);
        for (int i = 0; g && i < g->itemCount(); ++i)
            if (g->item(i)->Caption() == caption) return g->item(i);
        return nullptr;
    }

    // Opens the group by its caption, scrolls the item into view and clicks it.
    void click(int group, const QString& caption) {
        if (bar()->ActiveGroupIndex() != group)
            QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->headerRect(group).center());
        ASSERT_EQ(bar()->ActiveGroupIndex(), group);
        TAutoOutLookItem* item = itemOf(group, caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        // With the item at the top, or as near as scrolling goes, it is shown whole.
        bar()->scrollItems(item->Index() - bar()->TopItemIndex());
        const QRect r = bar()->itemRect(item);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(bar(), Qt::LeftButton, {}, r.center());
    }

    // Opens the bar's menu at pos as a right click does.
    void rightClick(const QPoint& pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bar()->mapToGlobal(pos));
        QApplication::sendEvent(bar(), &event);
    }

    ScriptedFtpServer server;
    FormHarness h;

private:
    size_t sentBefore_ = 0;
};

inline const int kAllCommands = 5;
inline const QString kNotConnected = "Duh! Connect to a SiTE first...";
