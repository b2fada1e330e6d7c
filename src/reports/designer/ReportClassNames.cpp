#include "reports/designer/ReportClassNames.h"

const QStringList& ReportClassNames()
{
    static const QStringList names = {
        QStringLiteral("TQRSubDetailExt"), QStringLiteral("TQRLoopBandExt"), QStringLiteral("TQRStringsBandExt"),
        QStringLiteral("TQRBandExt"), QStringLiteral("TQRChildBandExt"), QStringLiteral("TQRGroupExt"),
        QStringLiteral("TQRLabelExt"), QStringLiteral("TQRDBTextExt"), QStringLiteral("TQRExprExt"),
        QStringLiteral("TQRSysDataExt"), QStringLiteral("TQRMemoExt"), QStringLiteral("TQRExprMemoExt"),
        QStringLiteral("TQRRichTextExt"), QStringLiteral("TQRDBRichTextExt"), QStringLiteral("TQRShapeExt"),
        QStringLiteral("TQRImageExt"), QStringLiteral("TQRDBImageExt"), QStringLiteral("TQRChartExt"),
        QStringLiteral("TQuickRepExt"), QStringLiteral("TQRHTMLLabelExt"), QStringLiteral("TQRPGridExt"),
        QStringLiteral("TQRPCustomerExt"), QStringLiteral("TQRPDeliverExt"), QStringLiteral("TQRPEmployeeExt"),
        QStringLiteral("TQRPStockItemExt"), QStringLiteral("TQRPServiceItemExt"), QStringLiteral("TQRPSkppItemExt"),
        QStringLiteral("TQRPStockExt"), QStringLiteral("TQRPProjectExt"), QStringLiteral("TQRPAlgorithmExt"),
        QStringLiteral("TQRPMrpPlanExt"), QStringLiteral("TQRPAccountItemExt"), QStringLiteral("TQRPMachineExt"),
        QStringLiteral("TQRPButtonAddExt"), QStringLiteral("TQRPButtonEditExt"), QStringLiteral("TQRPButtonDeleteExt"),
        QStringLiteral("TQRPButtonSaveExt"),
        QStringLiteral("Pasek z detalami"), QStringLiteral("Pasek loop"), QStringLiteral("Pasek z łańcuchami"),
        QStringLiteral("Pasek"), QStringLiteral("Pasek dziedziczony"), QStringLiteral("Grupa"),
        QStringLiteral("Tekst"), QStringLiteral("Tekst z bazy"), QStringLiteral("Pole obliczeniowe"),
        QStringLiteral("Dane systemowe"), QStringLiteral("Tekst wieloliniwy"),
        QStringLiteral("Tekst wieloliniwy z obliczeniami"), QStringLiteral("Tekst wieloliniwy - formatowalny"),
        QStringLiteral("Tekst wieloliniwy - formatowalny z bazy"), QStringLiteral("Figura geometryczna"),
        QStringLiteral("Obrazek"), QStringLiteral("Obrazek z bazy"), QStringLiteral("Wykres"),
        QStringLiteral("Raport"), QStringLiteral("Link Http"), QStringLiteral("Siatka"),
        QStringLiteral("Przycisk Klient"), QStringLiteral("Przycisk Dostawca"), QStringLiteral("Przycisk Pracownik"),
        QStringLiteral("Przycisk towar"), QStringLiteral("Przycisk usluga"), QStringLiteral("Przycisk skpp"),
        QStringLiteral("Przycisk magazyn"), QStringLiteral("Przycisk projekt"), QStringLiteral("Przycisk algorytm"),
        QStringLiteral("Przycisk plan"), QStringLiteral("Przycisk konto"), QStringLiteral("Przycisk maszyna"),
        QStringLiteral("Przycisk dodaj"), QStringLiteral("Przycisk edycja"), QStringLiteral("Przycisk usuń"),
        QStringLiteral("Przycisk zapisz"),
    };
    return names;
}

int ReportClassIndex(const QString& className)
{
    const QStringList& names = ReportClassNames();
    for (int i = 0; i < ReportClassCount; ++i)
        if (names[i].compare(className, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
