// The report: page, frame, font and options, its main data set and title. It owns
// every band, control and data set of the report (its component list); bands sit
// on it and printable controls on the bands.
#pragma once
#include "engine/model/QRControl.h"
#include "engine/model/QRGraphics.h"
#include "engine/model/QRPage.h"
#include "platform/data/DataSet.h"
#include <QPointer>
#include <functional>
#include <memory>

class TQRCustomBand;
class TQuickRep;

// The data-set export window every report owns: made by the program's report layer through
// the factory below, created with the report and freed with it.
class TQRExportWindow {
public:
    virtual ~TQRExportWindow() = default;
    // Mirrors the report's main data set (nullptr: the report has none).
    virtual void Feed(TDataSet* dataSet) = 0;
};
using TQRExportWindowFactory = std::function<std::unique_ptr<TQRExportWindow>(TQuickRep& report)>;

class TQuickRep : public TQRControl {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(TQRFrame* Frame READ Frame)
    Q_PROPERTY(QR::TQROptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TQRPage* Page READ Page)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)
    Q_PROPERTY(QR::TQRUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
public:
    // Runs before the report (or a band) prints; clearing the flag skips it.
    using TQRReportBeforePrintEvent = std::function<void(QObject* sender, bool& printReport)>;

    explicit TQuickRep(QWidget* parent = nullptr);
    ~TQuickRep() override;

    // The main data set: the detail band prints once per record of it.
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* v);
    TFont* Font() { return &FFont; }
    const TFont* Font() const { return &FFont; }
    TQRFrame* Frame() { return &FFrame; }
    const TQRFrame* Frame() const { return &FFrame; }
    QR::TQROptions Options() const { return FOptions; }
    void SetOptions(QR::TQROptions v) { FOptions = v; }
    TQRPage* Page() { return &FPage; }
    const TQRPage* Page() const { return &FPage; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool v) { FPrintIfEmpty = v; }
    // The callers keep the path of the report's file here.
    QString ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& v) { FReportTitle = v; }
    QR::TQRUnit Units() const { return FUnits; }
    void SetUnits(QR::TQRUnit v) { FUnits = v; }
    // Zoom of the design view in percent, held to 1 .. kMaxZoom: the report and its controls
    // show scaled by it, their Left, Top, Width and Height stay at 100 %.
    static constexpr int kMaxZoom = 1000;
    int Zoom() const { return FZoom; }
    void SetZoom(int v);

    // Owned bands in component order.
    std::vector<TQRCustomBand*> Bands() const;

    // Sizes the report to its page and stacks its bands between the margins, as they print:
    // page header, title, column header, group headers, detail, sub-details, group footers,
    // summary, page footer; a child band right after its parent, bands of one kind in
    // component order. Runs by itself (posted) when bands come, go or change height or kind.
    void ArrangeBands();
    void RequestBandLayout();
    // Called after ArrangeBands or a new zoom moved something (the designer keeps its handles on
    // the controls).
    std::function<void()> OnBandsArranged;
    // Owned data sets in component order.
    std::vector<TDataSet*> DataSets() const;

    TQRReportBeforePrintEvent BeforePrint;

    // The report's export window; nullptr when no factory was installed.
    TQRExportWindow* ExportWindow() const { return FExportWindow.get(); }
    // Feeds the window the main data set again (before a preview); errors reach the caller.
    void FeedExportWindow();
    // Every report created afterwards gets its window from the factory.
    static void SetExportWindowFactory(TQRExportWindowFactory factory);

    // Values of a report file that made no sense for a page and were held to what it can show
    // when the file was read (one line each); taking them empties the list.
    QStringList TakeHeldValues();
    void NoteHeldValue(const QString& text) { FHeld << text; }

protected:
    bool event(QEvent* e) override;
    void Loaded() override;

private:
    bool FArranging = false;
    QStringList FHeld;
    QPointer<TDataSet> FDataSet;
    TFont FFont;
    TQRFrame FFrame;
    QR::TQROptions FOptions = QR::FirstPageHeader | QR::LastPageFooter;
    TQRPage FPage;
    bool FPrintIfEmpty = true;
    QString FReportTitle;
    QR::TQRUnit FUnits = QR::MM;
    int FZoom = 100;
    std::unique_ptr<TQRExportWindow> FExportWindow;
};
