// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own translations follow the session's language (Debian's qt6-translations-l10n):
// Qt's buttons speak German in a German session, English in an English one.
#include "platform/dialogs/QtTranslations.h"
#include "QtPrinting.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Qt's translation loaded for locale, taken away again when the test ends.
class SessionLanguage {
public:
    explicit SessionLanguage(const QLocale& locale) : previous_(QLocale()) {
        QLocale::setDefault(locale);
        loaded = LoadQtTranslations(*QCoreApplication::instance());
    }
    ~SessionLanguage() {
        for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(previous_);
    }
    bool loaded = false;

private:
    QLocale previous_;
};

QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

TEST(QtTranslations, QtsButtonsFollowTheSessionsLanguage) {
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* cancel;
    } cases[] = {{QLocale::German, QLocale::Germany, "Abbrechen"},
                 {QLocale::French, QLocale::France, "Annuler"}};
    const QString english = cancelText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        SessionLanguage session(QLocale(c.language, c.territory));
        ASSERT_TRUE(session.loaded) << "Qt's translations (package qt6-translations-l10n) are missing";
        EXPECT_EQ(cancelText(), QString(c.cancel));
    }
    EXPECT_EQ(cancelText(), english);
}
