// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own translations for the session's language, so Qt's dialogs and buttons follow the
// desktop; texts of the program itself are not translated.
class QCoreApplication;

// Installs Qt's base translation for the default locale from Qt's translations folder;
// false when there is none for that language.
bool LoadQtTranslations(QCoreApplication& app);
