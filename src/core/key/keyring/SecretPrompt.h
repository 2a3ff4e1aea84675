// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Secret Service prompt (an unlock, a confirmation) shown and waited for: the service
// answers with its Completed signal, which only a slot of a QObject can receive.
#include <QDBusVariant>
#include <QObject>
#include <QString>

class SecretPrompt : public QObject {
    Q_OBJECT
public:
    enum Outcome { Completed, Dismissed, Failed, Unanswered };
    // Shows the prompt at path (none for "/") and waits up to boundMs for its answer.
    // result receives the value the service gives with a completed prompt.
    static Outcome Run(const QString& path, int boundMs, QDBusVariant* result = nullptr);

signals:
    void answered();

private slots:
    void completed(bool dismissed, const QDBusVariant& result);

private:
    bool answered_ = false;
    bool dismissed_ = true;
    QDBusVariant result_;
};
