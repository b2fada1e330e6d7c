// The report the new-report wizard's choices describe: bands, data sources and fields placed on
// the bands, or a report read from a file.
#include "engine/model/QRBands.h"
#include "platform/data/FieldsOnly.h"
#include "engine/model/QRGraphics.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "reports/QuickRepExt.h"
#include "reports/package/PackageCodes.h"
#include "reports/wizards/RepKreator.h"
#include "shell/ADODBLogic.h"
#include "shell/FormProgress.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <algorithm>

namespace {

// Caption and pattern pairs: filter index 1 is reports (*.rap) and index 2 templates (*.szb), the
// indexes CreateReport passes to the file dialog.
const QString kOpenFilter = QStringLiteral("PELWARTH raport (*.rap)|*.rap|PELWARTH szablon raport (*.szb)|*.szb");
// Left margin of the first control in each row of fields.
constexpr int kFirstLeft = 10;
// Horizontal space between neighbouring controls in a row.
constexpr int kGap = 10;

// The report control that shows a field of this type; empty for a type no control shows.
QString ControlClassOf(const QString& dataType)
{
    // Compared case-insensitively, so "string" or "INTEGER" also map to the plain text control.
    static const QStringList texts{"String",   "SmallInt",  "Integer",    "Word",    "Boolean",  "Float",
                                   "Currency", "BCD",       "Date",       "Time",    "DateTime", "Bytes",
                                   "AutoInc",  "FixedChar", "WideString", "LargeInt"};
    if (texts.contains(dataType, Qt::CaseInsensitive))
        return QStringLiteral("TQRDBTextExt");
    // Long texts of every kind are memos: the servers' TEXT columns come as wide ones.
    if (dataType.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0
        || dataType.compare(QLatin1String("FmtMemo"), Qt::CaseInsensitive) == 0
        || dataType.compare(QLatin1String("WideMemo"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TQRDBRichTextExt");
    if (dataType.compare(QLatin1String("Graphic"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TQRDBImageExt");
    // An empty class name makes PlaceFields list the field as skipped instead of placing it.
    return {};
}

// As wide as the field's values (its declared size, at most 30 characters) and as its name, which
// the designer shows, so that the columns of a new report neither print nor show over each other.
int TextWidth(const TQRControl& control, const TField& field)
{
    // The control's own Font property is preferred when it holds a TFont; otherwise the widget
    // font is measured.
    const auto* font = control.property("Font").value<TFont*>();
    const QFontMetrics metrics(font ? font->ToQFont() : control.font());
    // A size of zero or less counts as 10 characters, then the count is clamped to 4..30: Size 2
    // gives 4, Size 20 gives 20, Size 100 gives 30.
    const int chars = std::clamp(field.Size() > 0 ? field.Size() : 10, 4, 30);
    // The widest of the current width, the values and the name; with an average character width of
    // 7 and Size 20 the values need 7*20+4 = 144.
    return std::max(
        {control.Width(), metrics.averageCharWidth() * chars + 4, metrics.horizontalAdvance(field.FieldName()) + 4});
}

} // namespace

std::unique_ptr<TQuickRepExt> TfrmRepKreator::CreateReport()
{
    auto report = std::make_unique<TQuickRepExt>();
    // The busy window lives until CreateReport returns; the error path closes it before showing
    // the error message.
    std::unique_ptr<shell::TfrmOpenDataSource> busy;
    try {
        report->SetName(QStringLiteral("PROJEKT"));
        // File kinds load the whole report from the file and return before any band or data source
        // is made here.
        if (iClickedFlag == 4 || iClickedFlag == 5) {
            // Without a start folder the dialog opens where the last report was (see ReportsDialogFolder).
            QString folder = shell::ReportsStartDir;
            int filterIndex = 1;
            // A template starts in the Formularze subfolder of the reports folder with the
            // template filter, but only when that folder setting is not empty; otherwise it starts
            // like a report.
            if (iClickedFlag == 5) {
                const QString reports = shell::TSettings::GetTolvidarRaportsFolder();
                if (!reports.isEmpty()) {
                    folder = reports + QStringLiteral("/Formularze");
                    filterIndex = 2; // the template filter
                }
            }
            FileName = platform::getOpenFileName(this, QString(), folder, kOpenFilter, filterIndex);
            // A cancelled file dialog returns the blank report named PROJEKT, with FileName empty.
            if (FileName.isEmpty())
                return report;
            busy = std::make_unique<shell::TfrmOpenDataSource>();
            busy->show();
            shell::LastReportFile = FileName;
            report->LoadQR(FileName);
            report->SetReportTitle(FileName);
            // The message shows only when the loaded report carries a from-copy value that
            // FromCopyMessage turns into text.
            if (const QString fromCopy = olp::FromCopyMessage(report->OLPFromCopy()); !fromCopy.isEmpty())
                shell::ShowMessageDialog(QStringLiteral("TOLVIDAR RAPORT"), fromCopy, QStringLiteral("I"), 1);
            return report;
        }
        const bool withSources = iClickedFlag == 2 || iClickedFlag == 3;
        if (iClickedFlag == 3) {
            if (!dsDetail)
                throw std::runtime_error("Nie utworzono podrzędnego źródła danych.");
            // release hands each object to the report; the members are null afterwards, so a
            // second call inserts nothing.
            if (FDetailLink)
                report->InsertComponent(FDetailLink.release());
            if (FDetail)
                report->InsertComponent(FDetail.release());
        }
        if (withSources) {
            if (!dsMaster)
                throw std::runtime_error("Nie utworzono głównego źródła danych.");
            if (FMaster)
                report->InsertComponent(FMaster.release());
        }
        TQRCustomBand* detailBand = nullptr;
        // Only kinds 1 to 3 get bands, one per checked switch, all created at 0,0; ArrangeBands
        // runs once every band exists.
        if (iClickedFlag >= 1 && iClickedFlag <= 3) {
            const std::pair<QAbstractButton*, QR::TQRBandType> bands[] = {{cbColHeader, QR::rbColumnHeader},
                                                                          {cbDetail, QR::rbDetail},
                                                                          {cbPageHeader, QR::rbPageHeader},
                                                                          {cbPageFootre, QR::rbPageFooter},
                                                                          {cbTitle, QR::rbTitle}};
            for (const auto& [slider, type] : bands) {
                if (!slider->isChecked())
                    continue;
                auto* band = qobject_cast<TQRCustomBand*>(
                    report->CreateQRControl(QStringLiteral("TQRBandExt"), report.get(), 0, 0));
                if (!band)
                    throw std::runtime_error("Nie można utworzyć paska raportu.");
                band->SetBandType(type);
                // The detail band receives the master fields and becomes the master of the
                // sub-detail band.
                if (type == QR::rbDetail)
                    detailBand = band;
            }
        }
        TQRSubDetail* subDetail = nullptr;
        // For kind 3 the detail switch is locked on, so detailBand is set when the sub-detail is
        // attached to it.
        if (iClickedFlag == 3) {
            subDetail = qobject_cast<TQRSubDetail*>(
                report->CreateQRControl(QStringLiteral("TQRSubDetailExt"), report.get(), 0, 0));
            if (!subDetail)
                throw std::runtime_error("Nie można utworzyć paska z detalami.");
            subDetail->SetMaster(detailBand);
            subDetail->SetDataSet(dsDetail);
        }
        report->ArrangeBands();
        QStringList skipped;
        if (withSources) {
            report->SetDataSet(dsMaster);
            if (detailBand)
                skipped << PlaceFields(*report, detailBand, dsMaster, lbQRMasterFields);
        }
        if (subDetail)
            skipped << PlaceFields(*report, subDetail, dsDetail, lbQRDetailFields);
        if (!skipped.isEmpty())
            shell::ShowMessageDialog(QString(),
                                     QStringLiteral("Tych pól nie umieszczono na raporcie, bo żadna kontrolka raportu "
                                                    "nie pokazuje danych ich typu: ")
                                         + skipped.join(QStringLiteral(", ")),
                                     QStringLiteral("I"), 1);
        return report;
    } catch (const EAbort&) {
        // the user stopped reading a data source
        return nullptr;
    } catch (const std::exception& e) {
        // The busy window is closed before the error message is shown.
        busy.reset();
        // A database error gives its Message(); any other exception its what() text read as UTF-8.
        const QString text = dynamic_cast<const EDatabaseError*>(&e) ? static_cast<const EDatabaseError&>(e).Message()
                                                                     : QString::fromUtf8(e.what());
        shell::ShowMessageDialog(QString(),
                                 QStringLiteral(" Wystąpił błąd przy tworzeniu raportu !  Treść błędu =  ") + text,
                                 QStringLiteral("W"), 1);
        return nullptr;
    }
}

QStringList TfrmRepKreator::PlaceFields(TQuickRepExt& report, TQRCustomBand* band, TDataSet* dataSet,
                                        const QListWidget* fields)
{
    QStringList skipped;
    // Without a band or a data set nothing is placed and nothing is reported as skipped.
    if (!band || !dataSet)
        return skipped;
    OpenForFields(*dataSet); // only its fields are placed
    // Fields go left to right; one that does not fit the band's width starts a new row below.
    const int limit = band->Width() > kFirstLeft ? band->Width() : 710;
    int left = kFirstLeft;
    int rowTop = 0;
    // The first row starts as tall as the band, so controls are centred in the band's current
    // height.
    int rowHeight = band->Height();
    bool rowEmpty = true;
    for (int i = 0; i < fields->count(); ++i) {
        // The chosen list holds names taken from this data set's FieldNames, which FieldByName
        // looks up again.
        const TField* field = dataSet->FieldByName(fields->item(i)->text());
        const QString className = ControlClassOf(field->DataType());
        if (className.isEmpty()) {
            skipped << QStringLiteral("%1 (%2)").arg(field->FieldName(), field->DataType());
            continue;
        }
        TQRControl* control = report.CreateQRControl(className, band, left, rowTop);
        if (!control)
            continue;
        control->setProperty("DataSet", QVariant::fromValue<TDataSet*>(dataSet));
        control->setProperty("DataField", field->FieldName());
        if (className == QLatin1String("TQRDBTextExt"))
            control->SetWidth(TextWidth(*control, *field));
        const int width = control->Width();
        const int height = control->Height();
        // A row wraps only when it already holds a control, so an over-wide control alone still
        // stays on its row; with limit 710, left 650 and width 100 the control starts a new row at
        // the band's old height and the band grows by the row height.
        if (!rowEmpty && left + width > limit) {
            rowTop = band->Height();
            rowHeight = qMax(rowHeight, height);
            band->SetHeight(band->Height() + rowHeight);
            left = kFirstLeft;
        }
        // Centred in its row; a control taller than the row makes the row (and the band) grow.
        const int d = rowHeight / 2 - height / 2;
        int top = rowTop + d;
        if (d <= 0) {
            band->SetHeight(band->Height() - rowHeight + height);
            rowHeight = height;
            top = rowTop;
        }
        control->SetBounds(left, top, width, height);
        // The next control starts kGap to the right of this one.
        left += width + kGap;
        rowEmpty = false;
    }
    return skipped;
}
