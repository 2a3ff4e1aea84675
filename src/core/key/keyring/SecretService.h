// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The freedesktop Secret Service spoken over D-Bus directly, for what QtKeychain has no
// call for: an item written with attributes of the caller's (the store it belongs to, so
// an operator tells the items apart in Seahorse or `secret-tool search`), and the items
// that carry given attributes. Each call waits, processing events, for the service and
// for any unlock prompt it shows, up to a bound.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace SecretService {

using Attributes = QMap<QString, QString>;

// Why a call failed, and whether the session has no Secret Service at all (another
// keyring may still serve through QtKeychain).
struct Failure {
    QString message;
    bool noService = false;
};

// Writes secret as an item of the default collection, labelled label, carrying
// attributes; an item with the very same attributes is replaced. Unlocks the collection
// first where it is locked. Nothing on success.
std::optional<Failure> WriteItem(const QString& label, const Attributes& attributes,
                                 const QByteArray& secret);
// The values of attribute of every item (of any collection) that carries all of match.
std::optional<Failure> ItemsWith(const Attributes& match, const QString& attribute, QStringList& values);

} // namespace SecretService
