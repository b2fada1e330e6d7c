// Names in SQL text: quoting a name the database gives, reading a written name back,
// comparing two written names.
#pragma once
#include <QString>
#include <QStringList>

namespace query {

// A name part as SQL text: plain when it is an ordinary identifier that is no key
// word (and, where case matters, has no lower-case letter), else in double quotes.
QString SQLName(const QString& name, bool caseSensitive = false);
// A possibly qualified name ("schema.table") as SQL text, part by part.
QString SQLQualifiedName(const QString& name, bool caseSensitive = false);

// The name as the database gives it: quotes of each part removed, doubled quotes undone.
QString PlainName(const QString& sqlName);

// Two written names stand for the same object: quoted parts compare exactly, plain
// parts ignoring case.
bool SameName(const QString& a, const QString& b);
// A key equal for two names exactly when SameName holds.
QString NameKey(const QString& sqlName);

// The parts of a qualified name as written, split at the dots outside quotes.
QStringList NameParts(const QString& sqlName);

} // namespace query
