// SPDX-License-Identifier: GPL-3.0-or-later
// A word from the desktop while the window is not the active one: an exchange of the
// notice time or longer ends, a 4xx or 5xx reply comes, the connection drops without a
// LOGOFF. A real notification service on the test's own session bus receives them; none
// comes while the window is active or with notifications off, and without a service
// nothing fails.
#include "../session/SessionFixture.h"
#include "NotificationService.h"
#include "StateHome.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

class DesktopNotice : public SessionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus of the test's own";
        // One second is the notice time here, so a long exchange takes no five.
        TRegIniFile(StoreLayout::kProgramKey)
            .WriteString(StoreLayout::kOptionsKey, StoreLayout::kNoticeSecondsValue, "1");
        h.recreate();
        pointAtServer();
        click(h->bbLogin);
        ASSERT_EQ(state(), "ONLINE");
        server.on("SITE SLOW", {"200- taking its time\r\n200 Slow but done.\r\n", 1200});
        server.on("SITE FAIL", {"550 No such user.\r\n"});
    }

    // Another window of the desktop in front.
    void lookAway() {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return !h->isActiveWindow(); }));
    }
    void lookBack() {
        h->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return h->isActiveWindow(); }));
    }
    // The three things worth a word, and two that are not.
    void runTheFiveEvents() {
        typeCommand("WHO");
        typeCommand("SLOW");
        typeCommand("FAIL");
        click(h->bbLogoff);
        click(h->bbLogin);
        server.closeClient();
        ASSERT_TRUE(waitUntil([&] { return state() == "OFFLiNE"; }));
    }
    // A notice that must come: what came before it can be told from it, as the service
    // gets the program's messages in order.
    std::vector<Notice> noticesUpTo(NotificationService& service, const Notice& last) {
        EXPECT_TRUE(waitUntil([&] { return !service.notices().empty() && service.notices().back() == last; }))
            << ::testing::PrintToString(service.notices());
        return service.notices();
    }

    StateHome home;
    QWidget other;
};

const Notice kSlow{"glftpd", "200- taking its time"};
const Notice kFailed{"glftpd", "550 No such user."};
const Notice kDropped{"glftpd", "The connection closed without LOGOFF"};

} // namespace

TEST_F(DesktopNotice, OutOfSightTheThreeKindsComeNamedAfterTheSite) {
    NotificationService service;
    ASSERT_TRUE(service.started());
    lookAway();
    runTheFiveEvents();
    EXPECT_EQ(noticesUpTo(service, kDropped), (std::vector<Notice>{kSlow, kFailed, kDropped}));
    EXPECT_EQ(h.dialogs().messages(), QStringList{"Failure"});
}

TEST_F(DesktopNotice, NoneComesWhileTheWindowIsActive) {
    NotificationService service;
    ASSERT_TRUE(service.started());
    lookBack();
    runTheFiveEvents();
    pointAtServer();
    click(h->bbLogin);
    lookAway();
    typeCommand("FAIL");
    EXPECT_EQ(noticesUpTo(service, kFailed), std::vector<Notice>{kFailed});
}

TEST_F(DesktopNotice, NoneComesWithNotificationsOffAndTheChoiceIsRemembered) {
    NotificationService service;
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(h->DesktopNotices1->isChecked());
    h->DesktopNotices1->trigger();
    lookAway();
    typeCommand("FAIL");
    typeCommand("SLOW");
    h->DesktopNotices1->trigger();
    typeCommand("FAIL");
    EXPECT_EQ(noticesUpTo(service, kFailed), std::vector<Notice>{kFailed});
    h->DesktopNotices1->trigger();
    h.recreate();
    EXPECT_FALSE(h->DesktopNotices1->isChecked());
}

TEST_F(DesktopNotice, WithoutAServiceNothingFails) {
    lookAway();
    runTheFiveEvents();
    EXPECT_EQ(h.dialogs().messages(), QStringList{"Failure"});
    EXPECT_EQ(h.dialogs().errors(), QStringList{"550 No such user."});
}
