// What a package file may hold: the program's two tables with their generators and triggers, and
// plain tables of copied data. Anything else (procedures, views, functions, triggers of other
// names, computed columns, defaults, checks, external tables ...) could run its author's code when
// the package is read or written, so such a package is not used at all.
#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace olp {

// The objects of the package the program never makes, each as the user reads it ("procedura P");
// empty when there are none. Throws EPackageError 7 when the package's metadata cannot be read.
QStringList ForeignObjects(const QSqlDatabase& db);

// Throws EPackageError 7 naming the foreign objects, when there are any.
void CheckPackageObjects(const QSqlDatabase& db);

} // namespace olp
