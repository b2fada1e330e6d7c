// Report files: the report object with everything it owns, as a component stream.
#include "platform/AtomicFile.h"
#include "platform/SystemReason.h"
#include "platform/OverrideCursor.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSnapshot.h"
#include "platform/data/OdbcCatalog.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/StreamImage.h"
#include "engine/model/QRChartSeries.h"
#include "reports/MetaSqlAppended.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportFileError.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageReport.h"
#include "shell/Globals.h"
#include "shell/ReportHolder.h"
#include "shell/ReportPlaces.h"
#include "shell/Komunikaty.h"
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>
#include <utility>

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

// Tells once which options of the report's connection strings are left out, and why. A string that
// cannot be used at all is refused, naming its data set, when the data set opens.
void TellDroppedOptions(const TQuickRepExt& report)
{
    QStringList lines;
    for (TCustomADODataSet* ds : olp::AdoDataSets(report)) {
        if (ds->ConnectionString().trimmed().isEmpty())
            continue;
        try {
            const TDbTarget target = TranslateConnectionString(ds->ConnectionString());
            if (!target.dropped.isEmpty())
                lines << QStringLiteral("%1: %2").arg(ds->Name(), target.dropped.join(QStringLiteral(", ")));
        } catch (const EDatabaseError&) {
            continue;
        }
    }
    if (lines.isEmpty())
        return;
    shell::ShowMessageDialog(
        QStringLiteral("TOLVIDAR"),
        QStringLiteral("Źródła danych raportu łączą się bez opcji połączenia, których nie zapisuje "
                       "okno połączenia programu (mogą uruchomić kod, zapisać pliki albo zmienić "
                       "dane):\r\n")
            + lines.join(QStringLiteral("\r\n")),
        QStringLiteral("I"), 1);
}

} // namespace

bool TQuickRepExt::SaveQR(const QString& FileName)
{
    if (!MayReplaceFile(FileName))
        return false;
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
    }
    FFileName = FileName;
    StampFile(FileName, platform::FileStampOf(FileName));
    shell::NoteReportFile(FileName);
    MarkSaved();
    return true;
}

namespace {

// What previews and open data sets change: no change the user made.
bool RunState(const TQuickRepExt& report, const QObject& object, const char* property)
{
    if (&object == &report)
        return qstrcmp(property, "ReportTitle") == 0;
    if (qobject_cast<const TDataSet*>(&object))
        return qstrcmp(property, "Active") == 0;
    if (const auto* series = qobject_cast<const TChartSeries*>(&object))
        return series->DataSource() && qstrcmp(property, "Data") == 0;
    return false;
}

// The report as the user made it. Its long texts, lists and data are held, not written: taking it
// costs the number of its properties, and a comparison reads only the long values that were
// replaced since.
TStreamImage ContentImage(TQuickRepExt& report)
{
    return TStreamImage::Take(
        report, [&report](const QObject& object, const char* property) { return RunState(report, object, property); });
}

} // namespace

void TQuickRepExt::MarkSaved()
{
    FSavedState = std::make_unique<TStreamImage>(ContentImage(*this));
}

bool TQuickRepExt::ChangedSinceSave()
{
    return !FSavedState || !FSavedState->Matches(ContentImage(*this));
}

void TQuickRepExt::LoadQR(const QString& FileName)
{
    // The drivers and data sources are read once for all the data sets.
    const TOdbcRegistrySnapshot once;
    // From here on its data sets meet the question about places no alias names where they connect,
    // the answers given for a file read before gone; a file holds no credentials: the login session
    // supplies them there.
    shell::SetReportPlacesName(*this, FileName);
    TReportHolder& holder = ReportHolder();
    const bool package = QFileInfo(FileName).suffix().compare(QLatin1String("OLP"), Qt::CaseInsensitive) == 0;
    std::vector<olp::TPackageRow> rows;
    std::optional<platform::TFileStamp> stamp;
    TReadLimit limit{&TQRControl::staticMetaObject, kMaxControls};
    // A file that cannot be read leaves the report's package copy as it was: the report the caller
    // puts back reads its data sets from it.
    auto previousCopy = std::move(FOLPCopy);
    const QStringList previousFromCopy = std::exchange(FOLPFromCopy, {});
    holder.bOLP_DS = false;
    bool loaded = false;
    const auto keepPrevious = qScopeGuard([&] {
        if (loaded)
            return;
        FOLPCopy = std::move(previousCopy);
        FOLPFromCopy = previousFromCopy;
    });
    if (package) {
        // The report and the data-set rows come out of a checked copy of the package, in memory.
        QByteArray stream;
        try {
            olp::TPackageContent content = olp::ReadPackage(FileName);
            stream = std::move(content.Template);
            rows = std::move(content.Rows);
            FOLPCopy = std::move(content.Copy);
        } catch (const olp::EPackageError& e) {
            throw EReportFileError(QStringLiteral("%1 (%2: %3)").arg(olp::CodeText(e.Code()), FileName, e.Reason()));
        }
        const OverrideCursor wait;
        try {
            ReadRootComponent(stream, *this, &limit);
        } catch (const EStreamError& e) {
            throw EReportFileError(QStringLiteral("%1 (%2: %3)")
                                       .arg(olp::CodeText(olp::pcNoTemplate), FileName, QString::fromUtf8(e.what())));
        }
        // A package's report holds no connections of its own (they are emptied when it is written):
        // its data sets connect only as its rows and the user's aliases allow.
        for (TCustomADODataSet* ds : olp::AdoDataSets(*this))
            ds->SetConnectionString({});
    } else {
        const OverrideCursor wait;
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EReportFileError(QStringLiteral("Nie można otworzyć pliku \"%1\": %2")
                                       .arg(FileName, platform::SystemReason(file.errorString())));
        stamp = platform::FileStampOf(file.handle());
        ReadRootComponent(file, *this, &limit);
    }
    for (TComponent* c : Components()) {
        auto* query = qobject_cast<TADOQuery*>(c->Object());
        if (!query)
            continue;
        const QString stored = query->SQL().join(QStringLiteral("\r\n"));
        const QString sql = holder.GetMetaSQL(stored);
        if (sql.size() != stored.size())
            query->SetSQLText(sql);
    }
    if (!package)
        TellDroppedOptions(*this);
    if (package) {
        try {
            olp::OpenPackageDataSets(*this, FOLPCopy->Path(), rows, true, nullptr, &FOLPFromCopy, FileName);
        } catch (const ESnapshotError& e) {
            throw EReportFileError(
                QStringLiteral("%1 (%2: %3)").arg(olp::CodeText(olp::pcNoDataSets), FileName, e.Message()));
        }
    }
    if (const QStringList held = TakeHeldValues(); !held.isEmpty())
        shell::ShowMessageDialog(
            QStringLiteral("TOLVIDAR RAPORT"),
            QStringLiteral("Raport %1 miał wartości, których strona nie pokaże; przyjęto:\r\n").arg(FileName)
                + held.join(QStringLiteral("\r\n")),
            QStringLiteral("W"), 1);
    if (limit.found > limit.most)
        shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), ControlLimitText(limit.found), QStringLiteral("W"),
                                 1);
    loaded = true;
    FFileName = FileName;
    StampFile(FileName, stamp);
    shell::NoteReportFile(FileName);
    // The saved state is taken once, by the designer that shows the report (it places the report
    // and sizes its controls first): reading the file does not take it again.
}
