// The columns of a package's local table copies: the column a remote field becomes, the value it
// takes, and the widths that keep every text whole within the engine's limits.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace olp {

enum class TColumnKind { Text, Integer, Double, Numeric, Boolean, Date, Time, Timestamp, Blob };

struct TLocalColumn {
    QString Type; // as CREATE TABLE writes it
    TColumnKind Kind = TColumnKind::Text;
    int Width = 0; // characters a CHAR or VARCHAR holds; 0 for any other column
};

// The column a remote field of that type name (size, scale) becomes.
TLocalColumn LocalColumn(const QString& typeName, int size, int scale);

// A text column of at least that many characters: a VARCHAR while the engine allows one, else a
// text blob.
TLocalColumn TextColumn(int characters);

// The columns with the widest texts turned into text blobs until a row of them fits the engine's
// limit on the size of a record.
void FitToRecord(std::vector<TLocalColumn>& columns);

// A value in the form its local column takes; nulls stay typed nulls.
QVariant LocalValue(const QVariant& v, TColumnKind kind);

// A table of a package as it stands: its column names (quoted) and types, read from the engine's
// description of it. Throws EPackageError 9 for a column of a type the program does not make.
struct TPackageTable {
    QStringList Names;
    std::vector<TLocalColumn> Columns;
};
TPackageTable ReadPackageTable(const QSqlDatabase& db, const QString& storedName);

} // namespace olp
