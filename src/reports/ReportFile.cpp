// Report files: the report object with everything it owns, as a component stream.
#include "platform/AtomicFile.h"
#include "platform/OverrideCursor.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportFileError.h"
#include "shell/ADODBLogic.h"
#include "shell/ReportHolder.h"
#include "shell/Komunikaty.h"
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

namespace {

// Tells the user that the report file cannot be created, and the system's reason.
void ReportFileCreateFailed(const QString& fileName, const QString& reason)
{
    shell::ShowMessageDialog(QStringLiteral("TOLVIDAR"),
                             QStringLiteral("Nie udało się utworzyć pliku : ") + fileName
                                 + QStringLiteral("\r\nMusisz mieć prawo tworzenia plików we wskazanej lokalizacji.")
                                 + QStringLiteral("\r\n(") + reason + QLatin1Char(')'),
                             QStringLiteral("I"), 1);
}

// Appends the held meta-SQL to every query's SQL and puts the queries' own SQL back
// when it goes out of scope.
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

} // namespace

bool TQuickRepExt::SaveQR(const QString& FileName)
{
    const MetaSqlAppended meta(*this, ReportHolder().sMetaSQL);
    // Written beside the old file and renamed over it only when complete.
    std::optional<platform::AtomicFile> file;
    try {
        file.emplace(FileName);
    } catch (const platform::FileWriteError& e) {
        ReportFileCreateFailed(FileName, e.reason());
        return false;
    }
    const QByteArray bytes = WriteComponentToBytes(*this);
    try {
        file->write(bytes);
        file->commit();
    } catch (const platform::FileWriteError& e) {
        throw EReportFileError(e.message());
    }
    return true;
}

void TQuickRepExt::LoadQR(const QString& FileName)
{
    TReportHolder& holder = ReportHolder();
    holder.bOLP_DS = false;
    if (QFileInfo(FileName).suffix().compare(QLatin1String("OLP"), Qt::CaseInsensitive) == 0)
        throw EReportFileError(QStringLiteral("Pakiety offline (.olp) nie są jeszcze obsługiwane: ") + FileName);
    {
        const OverrideCursor wait;
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EReportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
        ReadRootComponent(file, *this);
    }
    for (TComponent* c : Components()) {
        // A file holds no credentials: the login session supplies them again at open.
        if (auto* ado = qobject_cast<TCustomADODataSet*>(c->Object()); ado && !ado->BeforeOpen)
            ado->BeforeOpen = shell::SessionCredentialsBeforeOpen;
        auto* query = qobject_cast<TADOQuery*>(c->Object());
        if (!query)
            continue;
        const QString stored = query->SQL().join(QStringLiteral("\r\n"));
        const QString sql = holder.GetMetaSQL(stored);
        if (sql.size() != stored.size())
            query->SetSQLText(sql);
    }
}
