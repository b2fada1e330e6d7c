#include "reports/ReportClasses.h"
#include "platform/data/ADODataSet.h"
#include "platform/stream/ClassRegistry.h"
#include "reports/QRExtBands.h"
#include "reports/QRExtButtons.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"

namespace {

template <class T> void Add(const char* name)
{
    RegisterClass<T>(QString::fromLatin1(name));
}

} // namespace

#define TOLVIDAR_REGISTER(Class) Add<Class>(#Class)

void RegisterReportClasses()
{
    TOLVIDAR_REGISTER(TQuickRepExt);
    TOLVIDAR_REGISTER(TQRSubDetailExt);
    TOLVIDAR_REGISTER(TQRLoopBandExt);
    TOLVIDAR_REGISTER(TQRStringsBandExt);
    TOLVIDAR_REGISTER(TQRBandExt);
    TOLVIDAR_REGISTER(TQRChildBandExt);
    TOLVIDAR_REGISTER(TQRGroupExt);
    TOLVIDAR_REGISTER(TQRLabelExt);
    TOLVIDAR_REGISTER(TQRDBTextExt);
    TOLVIDAR_REGISTER(TQRExprExt);
    TOLVIDAR_REGISTER(TQRSysDataExt);
    TOLVIDAR_REGISTER(TQRMemoExt);
    TOLVIDAR_REGISTER(TQRExprMemoExt);
    TOLVIDAR_REGISTER(TQRRichTextExt);
    TOLVIDAR_REGISTER(TQRDBRichTextExt);
    TOLVIDAR_REGISTER(TQRShapeExt);
    TOLVIDAR_REGISTER(TQRImageExt);
    TOLVIDAR_REGISTER(TQRDBImageExt);
    TOLVIDAR_REGISTER(TQRChartExt);
    TOLVIDAR_REGISTER(TQRHTMLLabelExt);
    TOLVIDAR_REGISTER(TQRPGridExt);
    TOLVIDAR_REGISTER(TQRPCustomerExt);
    TOLVIDAR_REGISTER(TQRPDeliverExt);
    TOLVIDAR_REGISTER(TQRPEmployeeExt);
    TOLVIDAR_REGISTER(TQRPStockItemExt);
    TOLVIDAR_REGISTER(TQRPServiceItemExt);
    TOLVIDAR_REGISTER(TQRPSkppItemExt);
    TOLVIDAR_REGISTER(TQRPStockExt);
    TOLVIDAR_REGISTER(TQRPProjectExt);
    TOLVIDAR_REGISTER(TQRPAlgorithmExt);
    TOLVIDAR_REGISTER(TQRPMrpPlanExt);
    TOLVIDAR_REGISTER(TQRPAccountItemExt);
    TOLVIDAR_REGISTER(TQRPMachineExt);
    TOLVIDAR_REGISTER(TQRPButtonAddExt);
    TOLVIDAR_REGISTER(TQRPButtonEditExt);
    TOLVIDAR_REGISTER(TQRPButtonDeleteExt);
    TOLVIDAR_REGISTER(TQRPButtonSaveExt);
    TOLVIDAR_REGISTER(TQRPBandExt);
    TOLVIDAR_REGISTER(TQRPCheckBoxExt);
    TOLVIDAR_REGISTER(TQRPMemoExt);
    TOLVIDAR_REGISTER(TQRPExprCheckboxExt);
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

const std::vector<TQRControlKind>& FactoryControlKinds()
{
    static const std::vector<TQRControlKind> kinds = {
        {"TQRSubDetailExt", "Pasek_z_detalami_"},
        {"TQRLoopBandExt", "Pasek_loop_"},
        {"TQRStringsBandExt", "Pasek_lancuchami_"},
        {"TQRBandExt", "Pasek_"},
        {"TQRChildBandExt", "Pasek_dziedziczony_"},
        {"TQRGroupExt", "Pasek_grupowy_"},
        {"TQRLabelExt", "Tekst_"},
        {"TQRDBTextExt", "Tekst_z_bazy_"},
        {"TQRExprExt", "Wyrazenie_"},
        {"TQRSysDataExt", "Dane_systemowe_"},
        {"TQRMemoExt", "Tekst_wieloliniowy_", 50, 120, true},
        {"TQRExprMemoExt", "Tekst_wieloliniowy_z_wyrazeniem_", 50, 120, true},
        {"TQRRichTextExt", "Tekst_wieloliniowy_formatowalny_", 50, 120, true},
        {"TQRDBRichTextExt", "Tekst_wieloliniowy_formatowalny_z_bazy_", 50, 120},
        {"TQRShapeExt", "Figura_geometryczna_", 50, 120},
        {"TQRImageExt", "Obraz_", 50, 50},
        {"TQRDBImageExt", "Obraz_z_bazy_", 50, 50},
        {"TQRChartExt", "Wykres_"},
        {"TQRHTMLLabelExt", "Link_htpp_"},
        {"TQRPGridExt", "Siatka_"},
        {"TQRPCustomerExt", "Przycisk_klient_", 42, 120},
        {"TQRPDeliverExt", "Przycisk_dostawca_", 42, 120},
        {"TQRPEmployeeExt", "Przycisk_pracownik_", 42, 120},
        {"TQRPStockItemExt", "Przycisk_towar_", 42, 120},
        {"TQRPServiceItemExt", "Przycisk_usluga_", 42, 120},
        {"TQRPSkppItemExt", "Przycisk_skpp_", 42, 120},
        {"TQRPStockExt", "Przycisk_magazyn_", 42, 120},
        {"TQRPProjectExt", "Przycisk_projekt_", 42, 120},
        {"TQRPAlgorithmExt", "Przycisk_algorytm_", 42, 120},
        {"TQRPMrpPlanExt", "Przycisk_plan_", 42, 120},
        {"TQRPAccountItemExt", "Przycisk_konto_", 42, 120},
        {"TQRPMachineExt", "Przycisk_maszyna_", 42, 120},
        {"TQRPButtonAddExt", "Przycisk_dodaj_", 42, 120},
        {"TQRPButtonEditExt", "Przycisk_edycja_", 42, 120},
        {"TQRPButtonDeleteExt", "Przycisk_usun_", 42, 120},
        {"TQRPButtonSaveExt", "Przycisk_zapisz_", 42, 120},
    };
    return kinds;
}

const TQRControlKind* FindFactoryControlKind(const QString& className)
{
    for (const TQRControlKind& kind : FactoryControlKinds())
        if (className == QLatin1String(kind.className))
            return &kind;
    return nullptr;
}
