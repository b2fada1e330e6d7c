/*
 * Builds the report's class table and registers it. ReportControlKinds holds one row per control
 * kind, and a row's position is its insert code. FactoryControlKinds keeps the rows that have a
 * name prefix, and FindFactoryControlKind searches those by exact class name for the control
 * factory. RegisterReportClasses registers every kind with the class registry and the control-kind
 * table, then the design painters, chart kinds and export window. It also installs the child-band
 * factory and registers by name the further classes a report may hold. Both tables are
 * function-local statics built on first use.
 */
#include "reports/ReportClasses.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/design/QRDesignPainter.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ClassRegistry.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "reports/export/QrExportDataSet.h"

namespace {

// Registers T under the given name; through TOLVIDAR_REGISTER that name is the class's own
// spelling.
template <class T>
void Add(const char* name)
{
    RegisterClass<T>(QString::fromLatin1(name));
}

// A row of the kinds table: the factory's name prefix (none: the factory does not make it),
// the Polish name, and the factory's size when the class's own does not serve.
template <class T>
TQRControlKind Kind(const char* namePrefix, const char* polishName, int height = 0, int width = 0,
                    bool autoSizeOff = false)
{
    // Starts from what QRControlKindOf gives for T and overwrites the five factory fields. A
    // height of 0 tells CreateQRControl to keep the class's own size.
    TQRControlKind kind = QRControlKindOf<T>();
    kind.namePrefix = namePrefix;
    kind.polishName = polishName;
    kind.height = height;
    kind.width = width;
    kind.autoSizeOff = autoSizeOff;
    return kind;
}

} // namespace

// Stringizes the argument: TOLVIDAR_REGISTER(TADOQuery) becomes Add<TADOQuery>("TADOQuery").
#define TOLVIDAR_REGISTER(Class) Add<Class>(#Class)

void RegisterReportClasses()
{
    // Every row is registered, including the report row that the factory never makes.
    for (const TQRControlKind& kind : ReportControlKinds()) {
        TClassRegistry::Instance().Register(QString::fromLatin1(kind.className), kind.metaObject, kind.create);
        TQRControlKinds::Instance().Register(kind);
    }
    RegisterDesignPainters();
    RegisterChartKinds();
    RegisterExportWindow();
    // A band given a child band gets one of the report's own class, named as the factory names.
    TQRCustomBand::SetChildBandFactory([](TQRCustomBand& parent) -> TQRChildBand* {
        auto* report = qobject_cast<TQuickRepExt*>(parent.Owner() ? parent.Owner()->Object() : nullptr);
        return report ? qobject_cast<TQRChildBand*>(
                   report->CreateQRControl(QStringLiteral("TQRChildBandExt"), nullptr, 0, 0))
                      : nullptr;
    });
    // Report classes that are no control kind of their own.
    TOLVIDAR_REGISTER(TQRPBandExt);
    TOLVIDAR_REGISTER(TQRPCheckBoxExt);
    TOLVIDAR_REGISTER(TQRPMemoExt);
    TOLVIDAR_REGISTER(TQRPExprCheckboxExt);
    // Data-access classes are registered as well, since a report owns its data sources, tables and
    // queries as components.
    TOLVIDAR_REGISTER(TDataSource);
    TOLVIDAR_REGISTER(TADOTable);
    TOLVIDAR_REGISTER(TADOQuery);
    TOLVIDAR_REGISTER(TBitBtn);
    TOLVIDAR_REGISTER(TDBChart);
    TOLVIDAR_REGISTER(TAreaSeries);
    TOLVIDAR_REGISTER(TBarSeries);
    TOLVIDAR_REGISTER(TCircledSeries);
    TOLVIDAR_REGISTER(TFastLineSeries);
    TOLVIDAR_REGISTER(THorizAreaSeries);
    TOLVIDAR_REGISTER(THorizBarSeries);
    TOLVIDAR_REGISTER(THorizLineSeries);
    TOLVIDAR_REGISTER(TLineSeries);
    TOLVIDAR_REGISTER(TPointSeries);
    TOLVIDAR_REGISTER(TPieSeries);
    // Series the chart editor creates as well.
    TOLVIDAR_REGISTER(TChartShape);
    TOLVIDAR_REGISTER(TArrowSeries);
    TOLVIDAR_REGISTER(TBubbleSeries);
    TOLVIDAR_REGISTER(TGanttSeries);
}

#undef TOLVIDAR_REGISTER

const std::vector<TQRControlKind>& ReportControlKinds()
{
    // Built once on the first call and never changed. Since a row's index is its insert code,
    // adding a row in the middle renumbers every row after it.
    static const std::vector<TQRControlKind> kinds = {
        Kind<TQRSubDetailExt>("Pasek_z_detalami_", "Pasek z detalami"),
        Kind<TQRLoopBandExt>("Pasek_loop_", "Pasek loop"),
        Kind<TQRStringsBandExt>("Pasek_lancuchami_", "Pasek z łańcuchami"),
        Kind<TQRBandExt>("Pasek_", "Pasek"),
        Kind<TQRChildBandExt>("Pasek_dziedziczony_", "Pasek dziedziczony"),
        Kind<TQRGroupExt>("Pasek_grupowy_", "Grupa"),
        Kind<TQRLabelExt>("Tekst_", "Tekst"),
        Kind<TQRDBTextExt>("Tekst_z_bazy_", "Tekst z bazy"),
        Kind<TQRExprExt>("Wyrazenie_", "Pole obliczeniowe"),
        Kind<TQRSysDataExt>("Dane_systemowe_", "Dane systemowe"),
        Kind<TQRMemoExt>("Tekst_wieloliniowy_", "Tekst wieloliniwy", 50, 120, true),
        Kind<TQRExprMemoExt>("Tekst_wieloliniowy_z_wyrazeniem_", "Tekst wieloliniwy z obliczeniami", 50, 120, true),
        Kind<TQRRichTextExt>("Tekst_wieloliniowy_formatowalny_", "Tekst wieloliniwy - formatowalny", 50, 120, true),
        Kind<TQRDBRichTextExt>("Tekst_wieloliniowy_formatowalny_z_bazy_", "Tekst wieloliniwy - formatowalny z bazy", 50,
                               120),
        Kind<TQRShapeExt>("Figura_geometryczna_", "Figura geometryczna", 50, 120),
        Kind<TQRImageExt>("Obraz_", "Obrazek", 50, 50),
        Kind<TQRDBImageExt>("Obraz_z_bazy_", "Obrazek z bazy", 50, 50),
        Kind<TQRChartExt>("Wykres_", "Wykres"),
        Kind<TQuickRepExt>(nullptr, "Raport"),
        Kind<TQRHTMLLabelExt>("Link_htpp_", "Link Http"),
        Kind<TQRPGridExt>("Siatka_", "Siatka"),
        Kind<TQRPCustomerExt>("Przycisk_klient_", "Przycisk Klient", 42, 120),
        Kind<TQRPDeliverExt>("Przycisk_dostawca_", "Przycisk Dostawca", 42, 120),
        Kind<TQRPEmployeeExt>("Przycisk_pracownik_", "Przycisk Pracownik", 42, 120),
        Kind<TQRPStockItemExt>("Przycisk_towar_", "Przycisk towar", 42, 120),
        Kind<TQRPServiceItemExt>("Przycisk_usluga_", "Przycisk usluga", 42, 120),
        Kind<TQRPSkppItemExt>("Przycisk_skpp_", "Przycisk skpp", 42, 120),
        Kind<TQRPStockExt>("Przycisk_magazyn_", "Przycisk magazyn", 42, 120),
        Kind<TQRPProjectExt>("Przycisk_projekt_", "Przycisk projekt", 42, 120),
        Kind<TQRPAlgorithmExt>("Przycisk_algorytm_", "Przycisk algorytm", 42, 120),
        Kind<TQRPMrpPlanExt>("Przycisk_plan_", "Przycisk plan", 42, 120),
        Kind<TQRPAccountItemExt>("Przycisk_konto_", "Przycisk konto", 42, 120),
        Kind<TQRPMachineExt>("Przycisk_maszyna_", "Przycisk maszyna", 42, 120),
        Kind<TQRPButtonAddExt>("Przycisk_dodaj_", "Przycisk dodaj", 42, 120),
        Kind<TQRPButtonEditExt>("Przycisk_edycja_", "Przycisk edycja", 42, 120),
        Kind<TQRPButtonDeleteExt>("Przycisk_usun_", "Przycisk usuń", 42, 120),
        Kind<TQRPButtonSaveExt>("Przycisk_zapisz_", "Przycisk zapisz", 42, 120),
    };
    return kinds;
}

const std::vector<TQRControlKind>& FactoryControlKinds()
{
    // Filtered once from ReportControlKinds in the same order; only the report row has a null
    // prefix, so it is the one left out.
    static const std::vector<TQRControlKind> kinds = [] {
        std::vector<TQRControlKind> made;
        for (const TQRControlKind& kind : ReportControlKinds())
            if (kind.namePrefix)
                made.push_back(kind);
        return made;
    }();
    return kinds;
}

const TQRControlKind* FindFactoryControlKind(const QString& className)
{
    for (const TQRControlKind& kind : FactoryControlKinds())
        if (className == QLatin1String(kind.className))
            return &kind;
    return nullptr;
}
