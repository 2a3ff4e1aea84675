// SPDX-License-Identifier: GPL-3.0-or-later
// The input box a user sees: typed into and answered with real key events.
#include "platform/dialogs/QtDialogs.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Seen {
    QString title, prompt;
    bool masked = false;
    bool passwordStar = false;
};

// Runs the input box; while it is open, types keys into its field and ends with key.
QString answer(const QString& typed, Qt::Key key, bool masked, Seen& seen) {
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        auto* field = box->findChild<QLineEdit*>("InputBoxField");
        ASSERT_NE(field, nullptr);
        seen.title = box->windowTitle();
        seen.prompt = box->findChild<QLabel*>()->text();
        seen.masked = field->echoMode() == QLineEdit::Password;
        seen.passwordStar = field->styleSheet().contains("lineedit-password-character: 42");
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, key);
    });
    return QtDialogs().InputBox("Kick User", "User to kick?", masked);
}

} // namespace

TEST(InputBox, OkGivesTheTextCancelGivesNothing) {
    const struct {
        const char* typed;
        Qt::Key key;
        const char* result;
    } cases[] = {{"bob", Qt::Key_Return, "bob"}, {"bob", Qt::Key_Escape, ""}, {"   ", Qt::Key_Enter, "   "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Seen seen;
        EXPECT_EQ(answer(c.typed, c.key, false, seen), QString(c.result));
        EXPECT_EQ(seen.title, "Kick User");
        EXPECT_EQ(seen.prompt, "User to kick?");
        EXPECT_FALSE(seen.masked);
    }
}

TEST(InputBox, TakesAtMost255CharactersAndCanEchoStars) {
    Seen seen;
    EXPECT_EQ(answer(QString(300, 'x'), Qt::Key_Return, true, seen), QString(255, 'x'));
    EXPECT_TRUE(seen.masked);
    EXPECT_TRUE(seen.passwordStar);
}
