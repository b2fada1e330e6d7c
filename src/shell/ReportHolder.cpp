/*
 * Splits stored SQL into its SQL and meta-SQL parts, and hands out the registered holder or, until
 * one registers, a built-in plain one.
 */
#include "shell/ReportHolder.h"

namespace {
TReportHolder* registered = nullptr;
} // namespace

QString TReportHolder::GetMetaSQL(const QString& storedSql)
{
    const qsizetype at = storedSql.indexOf(GetSign());
    if (at < 0) {
        sMetaSQL.clear();
        return storedSql;
    }
    sMetaSQL = storedSql.mid(at + GetSign().size(), 100000);
    return storedSql.left(at);
}

TReportHolder& ReportHolder()
{
    static TReportHolder plain;
    return registered ? *registered : plain;
}

void SetReportHolder(TReportHolder* holder)
{
    registered = holder;
}
