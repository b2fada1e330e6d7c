// The held meta-SQL appended to every query's SQL while a report is written (a report file,
// an offline package's template); the queries' own SQL comes back when it goes out of scope.
#pragma once
#include "platform/data/ADODataSet.h"
#include "shell/ReportHolder.h"
#include <QPointer>
#include <QStringList>
#include <utility>
#include <vector>

class MetaSqlAppended {
public:
    MetaSqlAppended(const TComponent& report, const QString& metaSql)
    {
        if (metaSql.isEmpty())
            return;
        for (TComponent* c : report.Components()) {
            if (auto* query = qobject_cast<TADOQuery*>(c->Object())) {
                FSaved.emplace_back(query, query->SQL());
                query->SetSQLText(query->SQLText() + TReportHolder::GetSign() + metaSql);
            }
        }
    }
    ~MetaSqlAppended()
    {
        for (auto& [query, sql] : FSaved)
            if (query)
                query->SetSQL(sql);
    }
    MetaSqlAppended(const MetaSqlAppended&) = delete;
    MetaSqlAppended& operator=(const MetaSqlAppended&) = delete;

private:
    std::vector<std::pair<QPointer<TADOQuery>, QStringList>> FSaved;
};
