// The generator's state and routines, shared by its data driving (QRGenerator.cpp) and
// its page layout (QRGeneratorLayout.cpp).
#pragma once
#include "engine/generation/QRControlOutput.h"
#include "engine/generation/QRDataContext.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QuickRep.h"
#include "engine/output/QRPreparedReport.h"
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TDataSet;
class TQRCustomBand;
class TQRExpression;
class TQRGroup;

struct TQRGenerator::Impl {
    struct BandOut {
        TQRCustomBand* band = nullptr;
        int name = 0;
        bool column = false;
        std::vector<std::unique_ptr<TQRControlOutput>> controls;
        std::vector<double> needs;
        BandOut* child = nullptr;
    };
    struct Group {
        TQRGroup* band = nullptr;
        std::unique_ptr<TQRExpression> expr;
        QVariant last;
        BandOut* header = nullptr;
        BandOut* footer = nullptr;
    };
    // The report or a sub-detail band with the records that drive it.
    struct Driver {
        QObject* master = nullptr;
        TDataSet* dataSet = nullptr;
        std::vector<BandOut*> details;
        BandOut* header = nullptr;
        BandOut* footer = nullptr;
        bool printIfEmpty = true;
        bool printBefore = false;
        std::vector<Group> groups;
        std::vector<TQRExpression*> aggregates;
        std::vector<Driver*> children; // sub-details of this driver's records
        std::vector<BandOut*> loops;   // loop and strings bands after each record
    };
    explicit Impl(TQuickRep& r) : report(r), alive(&r), data(r) {}

    TQuickRep& report;
    QPointer<TQuickRep> alive; // the report may go while events are processed
    TQRDataContext data;
    std::vector<QPointer<TDataSet>> used; // data sets the run opened or walked
    TQRPreparedReport* prepared = nullptr;
    std::vector<std::unique_ptr<BandOut>> bandOuts;
    QHash<const TQRCustomBand*, BandOut*> byBand;
    std::vector<std::unique_ptr<Driver>> drivers;
    std::vector<BandOut*> titles, pageHeaders, pageFooters, columnHeaders, summaries, overlays, wilds;
    TQRRunInfo info;
    int detailCount = -1;
    int pagesDone = 0;

    // Progress and cancel.
    std::function<void(const TQRGenerationProgress&)>* onProgress = nullptr;
    QElapsedTimer sinceProgress;
    std::function<bool()> cancelCheck;
    std::atomic<bool> cancelled{false};
    bool stopped = false;

    // Page layout in report pixels.
    double pageHeight = 0, left = 0, top = 0, printWidth = 0, bottomLimit = 0, footerTop = 0;
    int columns = 1;
    double columnWidth = 0, columnSpace = 0;
    // Position on the current page.
    TQRPreparedPage page;
    bool pageOpen = false;
    int column = 0;
    double y = 0, columnTop = 0, contentTop = 0, maxY = 0;
    bool noBreak = false;
    std::vector<Group*> openGroups; // groups whose header printed, for reprinting on a new page

    // Data driving (QRGenerator.cpp): data sets, bands bound to their drivers, records.
    void OpenDataSet(TDataSet* ds, const QObject* user);
    // Once the run ends, however it ended, nobody reads on: the statements of the data sets it used
    // are finished.
    void FinishStatements();
    BandOut* Compile(TQRCustomBand* band, TDataSet* scope);
    // The driver a band's Master names: the report (also for none or a detail band) or a sub-detail.
    Driver* DriverOf(QObject* master);
    void Build();
    void Fetch(TDataSet* ds, const QObject* user, bool first);
    // The rows of the main data set, for the detail count.
    int Count(TDataSet* ds);
    // Prints the records of a driver with its groups, details and nested sub-details.
    void RunDriver(Driver& d);
    void CloseGroup(Group& g);
    std::unique_ptr<TQRPreparedReport> Start();
    void Run();
    // Reports progress; stops the run when it was cancelled.
    void Progress();
    // Reports progress when it is due; stops the run when it was cancelled.
    void KeepAlive();
    // Whether the run is to stop: cancelled, or the report went away.
    bool StopAsked();
    // Throws EQRCancelled when the run is to stop.
    void CheckCancel();

    // Page layout (QRGeneratorLayout.cpp): bands measured and placed, pages and columns.
    double Measure(BandOut* b);
    // The height of the bands this one is linked to, which must fit on its page with it.
    double LinkedHeight(const BandOut* b);
    // Places the band at y; `part` > 0: a later part of a band that goes on over pages, with
    // only the controls that go on.
    void Place(BandOut* b, double height, int part = 0);
    // Prints a band taller than a page in parts, page after page.
    void PlaceInParts(BandOut* b);
    // Where the room for the band starts on a page or column, and the break to the next one.
    double PageTop(const BandOut* b) const;
    void BreakFor(const BandOut* b);
    // Prints bands at `atY` without moving down the page (overlay and wild bands).
    void PrintAside(const std::vector<BandOut*>& bands, double atY);
    // Prints one band (and its child bands); false when it did not print.
    bool PrintBand(BandOut* b);
    void PrintAll(const std::vector<BandOut*>& bands);
    void StartPage();
    void PrintColumnHeaders();
    void EndPage(bool last);
    void NewPage();
    void NextColumnOrPage();
};
