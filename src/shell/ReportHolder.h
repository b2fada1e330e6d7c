// Values that report operations share with the program's progress and meta-SQL
// holder: the meta-SQL of the query being loaded or saved, the offline-package flag
// and the path that goes with it. The shell's holder window registers itself with
// SetReportHolder; until then a plain holder serves.
#pragma once
#include <QString>

class TReportHolder {
public:
    virtual ~TReportHolder() = default;

    QString sConnectString;
    bool bOLP_DS = false;
    QString sPathToFile;
    QString sMetaSQL;

    // Separator between a query's SQL and its meta-SQL inside stored SQL text.
    static QString GetSign() { return QStringLiteral("|||"); }
    // The SQL part of a stored text; the part after the first separator (at most
    // 100000 characters) becomes sMetaSQL, which is emptied when there is none.
    QString GetMetaSQL(const QString& storedSql);
};

TReportHolder& ReportHolder();
void SetReportHolder(TReportHolder* holder);
