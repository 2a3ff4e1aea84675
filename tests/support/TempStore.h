// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A store file of its own for one test: ZEFRUN_REGISTRY points into a temporary
// folder that is removed afterwards.
#include <QString>
#include <QTemporaryDir>

class TempStore {
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray previous_;
};
