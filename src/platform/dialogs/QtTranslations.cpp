// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // For a de_AT locale this tries qtbase_de_AT before falling back to qtbase_de.
    if (!translator->load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted now, since its parent app would otherwise keep it until exit.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
