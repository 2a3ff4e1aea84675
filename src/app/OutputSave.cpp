// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutputSave.h"

#include "app/MainForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QDir>
#include <QSaveFile>

namespace {

// Saves the output pane's text under a name the user confirms. The click handler proposes a name
// in the home folder made from the current site and time, asks for a path, and passes it to
// SaveOutputTo, which reports failure by throwing.
const char* const kTitle = "Save Output";
const char* const kFilter = "Text files (*.txt);;All files (*)";

bool fitsAFileName(QChar c) {
    return c.unicode() >= 0x20 && c != u'/' && c != u'\\' && !QStringLiteral(":*?\"<>|").contains(c);
}

} // namespace

// For example, the site " ftp:one " is trimmed, its colon replaced, and the name starts
// "zefrun-ftp_one-" before the time. A blank site adds no second dash.
QString DefaultOutputFileName(const QString& site, const QDateTime& when) {
    QString part;
    for (QChar c : site.trimmed())
        part += fitsAFileName(c) ? c : u'_';
    if (!part.isEmpty()) part += u'-';
    return "zefrun-" + part + when.toString("yyyyMMdd-HHmmss") + ".txt";
}

void SaveOutputTo(const TMemo& memo, const QString& path) {
    QSaveFile file(path);
    // The steps stop at the first failure, so commit is reached only after a complete write.
    const bool written = file.open(QIODevice::WriteOnly) && memo.writeShownText(file) && file.commit();
    if (written) return;
    // A short write (a full disk, a size limit) sets no error of its own.
    const QString reason = file.error() == QFileDevice::NoError ? QString("only part of it could be written")
                                                                : file.errorString();
    // Drops the temporary file; the reason was read beforehand.
    file.cancelWriting();
    throw Exception(QString("Could not save the output to %1: %2")
                        .arg(QDir::toNativeSeparators(path), reason)
                        .toStdString());
}

void TfrmMain::SaveOutputClick(QObject*) {
    const QString proposed =
        QDir::home().filePath(DefaultOutputFileName(SiteName->currentText(), QDateTime::currentDateTime()));
    const QString path = dialogs().SaveFileName(kTitle, proposed, kFilter);
    // An empty path means no file was chosen, so nothing is written.
    if (!path.isEmpty()) SaveOutputTo(*Memo, path);
}
