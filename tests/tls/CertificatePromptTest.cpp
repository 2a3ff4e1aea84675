// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two certificate questions on Qt's real message box: only the trust
// button itself trusts; Enter, Escape, the close box and a stray letter cancel.
#include "LiveDialog.h"
#include "TestCertificates.h"
#include "core/sites/CertificatePin.h"
#include "platform/dialogs/Dialogs.h"
#include "profiles/CertificateTrust.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSslError>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(CertificatePrompt, OnBothQuestionsOnlyTheTrustButtonTrusts) {
    const TestIdentity identity = selfSignedIdentity("zefrun-site");
    // The program's own StoredFingerprint supplies the value here, not the support helper of
    // nearly the same name.
    const std::string shown = StoredFingerprint(identity.certificate);
    const struct {
        const char* title;
        PinCheck check;
        const char* trustCaption;
    } prompts[] = {
        {"Unknown certificate", {"tls", PinCheck::Unknown, "", shown}, "&Trust"},
        {"Certificate changed",
         {"tls", PinCheck::Changed, std::string(64, 'A'), shown},
         "&Trust the new certificate"},
    };
    // Each answer is tried on both questions, in a new box every time: 8 answers on 2 prompts make
    // 16 boxes.
    const struct {
        const char* name;
        std::function<void(QWidget* box, QPushButton* trust)> act;
        bool trusted;
        // Only the lone T turns this off: it must neither trust nor close the box.
        bool ends = true; // the answer ends the box
    } answers[] = {
        {"Enter", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); },
         false},
        {"keypad Enter",
         [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Enter); }, false},
        {"Enter with the focus on the trust button",
         [](QWidget*, QPushButton* trust) {
             // In a Qt dialog Enter normally presses the focused button, so this is the case in
             // which trust could be given by accident.
             trust->setFocus();
             QTest::keyClick(trust, Qt::Key_Return);
         },
         false},
        {"Escape", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_Escape); },
         false},
        {"close box", [](QWidget* box, QPushButton*) { box->close(); }, false},
        {"T alone", [](QWidget* box, QPushButton*) { QTest::keyClick(box->focusWidget(), Qt::Key_T); }, false,
         false},
        {"Alt+T", [](QWidget* box, QPushButton*) { QTest::keyClick(box, Qt::Key_T, Qt::AltModifier); }, true},
        {"trust clicked", [](QWidget*, QPushButton* trust) { QTest::mouseClick(trust, Qt::LeftButton); },
         true},
    };
    setDialogs(nullptr); // Qt's own boxes
    const QList<QSslError> errors = {QSslError(QSslError::SelfSignedCertificate, identity.certificate)};
    for (const auto& prompt : prompts) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(prompt.title) + ", " + answer.name);
            // Starts as the opposite of what is expected, so a question that never returns an
            // answer fails the check below.
            bool trusted = !answer.trusted;
            bool ended = false;
            QString title;
            // The first function blocks inside the question; the second is handed the open box and
            // works on it meanwhile.
            whileOpen([&] { trusted = AskToTrustCertificate(prompt.check, identity.certificate, errors); },
                      [&](QWidget* box) {
                          title = box->windowTitle();
                          QPushButton* trust = buttonOf(box, prompt.trustCaption);
                          QPushButton* cancel = buttonOf(box, "Cancel");
                          // A failed ASSERT leaves only this lambda, so the expectations after
                          // whileOpen are still evaluated.
                          ASSERT_TRUE(trust && cancel);
                          EXPECT_TRUE(cancel->isDefault());
                          EXPECT_EQ(box->focusWidget(), cancel);
                          answer.act(box, trust);
                          // Tells whether the answer itself closed the box, to be compared with
                          // ends; it has to be asked after act.
                          ended = endIfStillOpen(box);
                      });
            EXPECT_EQ(title, prompt.title);
            EXPECT_EQ(trusted, answer.trusted);
            EXPECT_EQ(ended, answer.ends);
        }
    }
}

TEST(CertificatePrompt, TheFingerprintStandsInAFixedWidthFieldBelowTheText) {
    // The line break and the false fingerprint in the common name try to pass for a line of the
    // question.
    const TestIdentity identity = selfSignedIdentity("evil\nSHA-256 fingerprint: 00:11");
    const PinCheck check{"tls", PinCheck::Unknown, "", StoredFingerprint(identity.certificate)};
    const QList<QSslError> errors = {QSslError(QSslError::SelfSignedCertificate, identity.certificate)};
    setDialogs(nullptr);
    whileOpen([&] { AskToTrustCertificate(check, identity.certificate, errors); },
              [&](QWidget* box) {
                  auto* field = box->findChild<QLabel*>("fixedField");
                  ASSERT_TRUE(field);
                  const QString shown = QString::fromStdString(shownFingerprint(identity.certificate));
                  // 32 pairs with colons take 95 characters. The first 16 pairs fill 47 of them
                  // (32 digits and 15 colons), the colon at index 47 gives way to the line break,
                  // and the second line starts at index 48.
                  EXPECT_EQ(field->text(), "SHA-256 fingerprint:\n" + shown.left(47) + "\n" + shown.mid(48));
                  // Plain text keeps Qt from interpreting the contents as markup.
                  EXPECT_EQ(field->textFormat(), Qt::PlainText);
                  EXPECT_TRUE(QFontInfo(field->font()).fixedPitch());
                  EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
                  QLabel* text = nullptr;
                  // The message label is found by its content, since only the fingerprint label is
                  // looked up by an object name.
                  for (QLabel* label : box->findChildren<QLabel*>())
                      if (label->text().contains("Subject: ")) text = label;
                  ASSERT_TRUE(text);
                  EXPECT_FALSE(text->text().contains(shown.left(47)));
                  QPushButton* cancel = buttonOf(box, "Cancel");
                  ASSERT_TRUE(cancel);
                  // Positions are mapped to the box because the widgets may have different
                  // parents.
                  const auto top = [box](QWidget* w) { return w->mapTo(box, QPoint(0, 0)).y(); };
                  // Top plus height less 1 is the last pixel row: a text at 10 with height 40 ends
                  // at 49, so the field must start at 50 or lower down.
                  EXPECT_GT(top(field), top(text) + text->height() - 1);
                  EXPECT_GT(top(cancel), top(field) + field->height() - 1);
                  // The question blocks until it is answered, so the box has to be ended before
                  // whileOpen can return.
                  QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
                  endIfStillOpen(box);
              });
}
