/*
 * Inserts the rows of one package table in batches. The constructor prepares a single-row INSERT
 * and, when more than one row fits, an EXECUTE BLOCK of FBlockRows inserts with parameters named
 * P<row>_<column>. Add collects values in FPending and runs the block each time it holds a full
 * set of rows. Finish writes what is left with the single-row statement, so it must follow the
 * last Add. Exec binds by position and turns a failure into EDatabaseError naming the table and
 * the 1-based rows involved.
 */
#include "reports/package/RowInserter.h"
#include "platform/data/DataSet.h"
#include "reports/package/PackageDatabase.h"
#include <algorithm>

namespace olp {

namespace {

// Bytes of a value of that column type in a statement's message (four a UTF8 character).
int MessageBytes(const QString& type)
{
    // The first number in the parentheses is taken: "VARCHAR(40)" gives 40, "NUMERIC(18,2)" gives
    // 18, and a type without parentheses gives 0.
    const qsizetype open = type.indexOf(u'(');
    const int n = open > 0 ? type.mid(open + 1).section(u')', 0, 0).section(u',', 0, 0).toInt() : 0;
    // Text counts 4 bytes a character plus 8, so VARCHAR(40) counts 168; every other type counts
    // 16.
    if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHAR")))
        return 4 * n + 8;
    return 16;
}

} // namespace

TRowInserter::TRowInserter(const QSqlDatabase& db, const QString& table, const QStringList& names,
                           const std::vector<TLocalColumn>& columns, const QString& tableName)
    : FBlock(db), FSingle(db), FColumns(int(columns.size())), FTableName(tableName)
{
    QStringList markers;
    int rowBytes = 0;
    for (const TLocalColumn& c : columns) {
        const bool numeric = c.Kind == TColumnKind::Numeric;
        // Numeric values are bound as text and cast to VARCHAR(64), the type the block also
        // declares, so both statements take the same bound values.
        markers << (numeric ? QStringLiteral("CAST(? AS VARCHAR(64))") : QStringLiteral("?"));
        rowBytes += MessageBytes(numeric ? QStringLiteral("VARCHAR(64)") : c.Type);
    }
    const QString columnList = names.join(QStringLiteral(", "));
    Prepare(
        FSingle,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columnList, markers.join(QStringLiteral(", "))));
    // Rows a block holds are limited by 60000 message bytes and 1000 parameters, then clamped to
    // 1..16. For 5 columns of VARCHAR(100), rowBytes is 2040: 60000/2040 is 29 and 1000/5 is 200,
    // so the result is clamped to 16. A single VARCHAR(8000) column gives 1, and no block is
    // prepared.
    FBlockRows = std::clamp(std::min(60000 / std::max(rowBytes, 1), 1000 / std::max(FColumns, 1)), 1, 16);
    if (FBlockRows == 1)
        return;
    QStringList params, inserts;
    for (int r = 0; r < FBlockRows; ++r) {
        QStringList values;
        for (int c = 0; c < FColumns; ++c) {
            const TLocalColumn& column = columns[size_t(c)];
            const QString type = column.Kind == TColumnKind::Numeric ? QStringLiteral("VARCHAR(64)") : column.Type;
            params << QStringLiteral("P%1_%2 %3 = ?").arg(r).arg(c).arg(type);
            values << QStringLiteral(":P%1_%2").arg(r).arg(c);
        }
        inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                       .arg(table, columnList, values.join(QStringLiteral(", ")));
    }
    Prepare(FBlock, QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END")
                        .arg(params.join(QStringLiteral(", ")), inserts.join(u' ')));
    FPending.reserve(FBlockRows * FColumns);
}

void TRowInserter::Add(QList<QVariant>& values)
{
    // FRows numbers the rows from 1 for error messages.
    ++FRows;
    if (FBlockRows == 1) {
        Exec(FSingle, values, 0, FRows);
        return;
    }
    FPending.append(values);
    if (FPending.size() == FBlockRows * FColumns) {
        // The block just filled holds rows FRows-FBlockRows+1 through FRows, for example rows
        // 17–32 for the second block of 16.
        Exec(FBlock, FPending, 0, FRows - FBlockRows + 1);
        FPending.clear();
    }
}

void TRowInserter::Finish()
{
    // Fewer than FBlockRows rows remain. With FRows 35 and blocks of 16, the 3 left are numbered
    // 33, 34 and 35. When FBlockRows is 1, FPending is empty and nothing runs.
    const int rows = int(FPending.size()) / std::max(FColumns, 1);
    for (int r = 0; r < rows; ++r)
        Exec(FSingle, FPending, r * FColumns, FRows - rows + 1 + r);
    FPending.clear();
}

void TRowInserter::Cancel()
{
    FBlock.finish();
    FSingle.finish();
}

void TRowInserter::Prepare(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        throw EDatabaseError(QStringLiteral("Tabela %1: %2").arg(FTableName, SqlErrorText(q.lastError())));
}

void TRowInserter::Exec(QSqlQuery& q, const QList<QVariant>& values, qsizetype from, int firstRow)
{
    // The statement decides how many values are bound: a whole block's worth for FBlock, one row
    // for FSingle.
    const int count = &q == &FBlock ? FBlockRows * FColumns : FColumns;
    for (int i = 0; i < count; ++i)
        q.bindValue(i, values.at(from + i));
    if (q.exec())
        return;
    // A block starting at row 17 with 16 rows is named as rows 17–32; a single insert names one
    // row.
    const int lastRow = firstRow + count / std::max(FColumns, 1) - 1;
    throw EDatabaseError(QStringLiteral("Tabela %1, %2: %3")
                             .arg(FTableName,
                                  lastRow > firstRow ? QStringLiteral("wiersze %1–%2").arg(firstRow).arg(lastRow)
                                                     : QStringLiteral("wiersz %1").arg(firstRow),
                                  SqlErrorText(q.lastError())));
}

} // namespace olp
