/*
 * Turns a report's bands into a prepared report. Build makes one Driver for the report's main data
 * set and one for each sub-detail, opens their data sets, and compiles each band once into a
 * BandOut with its controls. It also attaches groups, loops and child bands to their owners and
 * gives each aggregate expression to the driver whose records advance it. Start must come before
 * Run: it creates the prepared report, builds, and lets BeforePrint veto the run. Run sets the
 * page geometry and walks the driver tree record by record through RunDriver, while a cancel
 * raises EQRCancelled and the pages made so far are kept.
 */
#include "engine/generation/QRGenerator.h"
#include "engine/generation/QRGeneratorImpl.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRError.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "platform/data/DataSet.h"
#include "platform/data/StatementWait.h"
#include "platform/QuotedText.h"
#include <algorithm>
#include <climits>

namespace {

// The component's own name when it has one, else its class name, for messages.
QString NameOf(const QObject* o)
{
    if (const TComponent* c = AsComponent(o); c && !c->Name().isEmpty())
        return c->Name();
    return QString::fromLatin1(o->metaObject()->className());
}

EQRError ReadError(const TDataSet* ds, const QObject* user, const EDatabaseError& e)
{
    return EQRError(
        QStringLiteral("%1: błąd odczytu zbioru danych \"%2\": %3").arg(NameOf(user), ds->Name(), e.Message()));
}

// Band types whose output gets the column flag; child bands copy the flag from their parent in
// Build.
bool IsColumnType(QR::TQRBandType type)
{
    return type == QR::rbDetail || type == QR::rbSubDetail || type == QR::rbGroupHeader || type == QR::rbGroupFooter
           || type == QR::rbColumnHeader;
}

} // namespace

void TQRGenerator::Impl::OpenDataSet(TDataSet* ds, const QObject* user)
{
    if (!ds)
        return;
    // Recorded once, even when the set is already open, so FinishStatements reaches every set the
    // run used.
    if (std::find(used.begin(), used.end(), ds) == used.end())
        used.emplace_back(ds);
    if (ds->Active())
        return;
    try {
        ds->Open();
    } catch (const ECommandCancelled&) {
        throw EQRCancelled();
    } catch (const EDatabaseError& e) {
        throw EQRError(QStringLiteral("%1: nie można otworzyć zbioru danych \"%2\": %3")
                           .arg(NameOf(user), ds->Name(), e.Message()));
    }
    // A set still closed after Open is an error unless it reports LeftClosed, which Fetch treats
    // as having no rows.
    if (!ds->Active() && !ds->LeftClosed())
        throw EQRError(QStringLiteral("%1: nie można otworzyć zbioru danych \"%2\"").arg(NameOf(user), ds->Name()));
}

TQRGenerator::Impl::BandOut* TQRGenerator::Impl::Compile(TQRCustomBand* band, TDataSet* scope)
{
    if (!band)
        return nullptr;
    // Memoised by band: a band reached twice yields the same BandOut, compiled with the scope of
    // the first call.
    if (BandOut* known = byBand.value(band))
        return known;
    auto out = std::make_unique<BandOut>();
    out->band = band;
    out->name = prepared->AddName(NameOf(band));
    out->column = IsColumnType(band->BandType());
    // Controls sitting on the band, in the report's component order.
    std::vector<TQRPrintable*> controls;
    for (QObject* child : band->children())
        if (auto* p = qobject_cast<TQRPrintable*>(child))
            controls.push_back(p);
    // Stable sort by component index. A control the report does not index gets INT_MAX and goes
    // last, and such controls keep their child order.
    std::stable_sort(controls.begin(), controls.end(), [this](TQRPrintable* a, TQRPrintable* b) {
        const auto index = [this](TQRPrintable* p) {
            const int i = report.ComponentIndex(p);
            return i < 0 ? INT_MAX : i;
        };
        return index(a) < index(b);
    });
    // A control whose Compile gives nothing is left out.
    for (TQRPrintable* p : controls)
        if (auto c = TQRControlOutput::Compile(p, data, *prepared, scope))
            out->controls.push_back(std::move(c));
    // One needs entry for each compiled control.
    out->needs.resize(out->controls.size());
    BandOut* raw = out.get();
    byBand.insert(band, raw);
    bandOuts.push_back(std::move(out));
    return raw;
}

TQRGenerator::Impl::Driver* TQRGenerator::Impl::DriverOf(QObject* master)
{
    for (const auto& d : drivers)
        if (d->master == master)
            return d.get();
    // A master without a driver of its own, null included, falls back to the main driver, which
    // Build puts first.
    return drivers.front().get();
}

void TQRGenerator::Impl::Build()
{
    // The report itself drives the detail bands over its main data set.
    auto mainDriver = std::make_unique<Driver>();
    // The main driver goes first, and DriverOf relies on that.
    mainDriver->master = &report;
    mainDriver->dataSet = report.DataSet();
    drivers.push_back(std::move(mainDriver));
    const std::vector<TQRCustomBand*> bands = report.Bands();
    for (TQRCustomBand* b : bands)
        if (auto* sub = qobject_cast<TQRSubDetail*>(b)) {
            auto d = std::make_unique<Driver>();
            d->master = sub;
            d->dataSet = sub->DataSet();
            d->printIfEmpty = sub->PrintIfEmpty();
            d->printBefore = sub->PrintBefore();
            drivers.push_back(std::move(d));
        }
    // All data sets, including those of TQRDBText controls, are opened before any band is
    // compiled.
    for (const auto& d : drivers)
        OpenDataSet(d->dataSet, d->master);
    for (TQRCustomBand* b : bands)
        for (QObject* child : b->children()) {
            if (auto* t = qobject_cast<TQRDBText*>(child))
                OpenDataSet(t->DataSet(), t);
        }

    for (const auto& d : drivers)
        if (auto* sub = qobject_cast<TQRSubDetail*>(d->master)) {
            // A sub-detail whose master is unset or is itself goes under the report's driver.
            Driver* parent = DriverOf(sub->Master() && sub->Master() != sub ? sub->Master() : &report);
            parent->children.push_back(d.get());
            d->details.push_back(Compile(sub, d->dataSet));
            d->header = Compile(sub->HeaderBand(), d->dataSet);
            d->footer = Compile(sub->FooterBand(), d->dataSet);
        }
    Driver& main = *drivers.front();
    for (TQRCustomBand* b : bands) {
        if (qobject_cast<TQRSubDetail*>(b) || qobject_cast<TQRChildBand*>(b))
            continue;
        if (auto* g = qobject_cast<TQRGroup*>(b)) {
            Driver* d = DriverOf(g->Master());
            Group group;
            group.band = g;
            group.header = Compile(g, d->dataSet);
            group.footer = Compile(g->FooterBand(), d->dataSet);
            try {
                // The scope is set before the expression is parsed, so a group's names resolve
                // against the data set of its master's driver. A parse error is rethrown with the
                // group's name and expression.
                data.SetScope(d->dataSet);
                group.expr = std::make_unique<TQRExpression>(g->Expression(), data);
            } catch (const EQRError& e) {
                throw EQRError(QStringLiteral("%1: błąd w wyrażeniu \"%2\": %3")
                                   .arg(NameOf(g), platform::QuotedText(g->Expression()), e.Message()));
            }
            d->groups.push_back(std::move(group));
            continue;
        }
        if (qobject_cast<TQRLoopBand*>(b) || qobject_cast<TQRStringsBand*>(b)) {
            // Loop and strings bands always run under the main driver, once for each main record.
            main.loops.push_back(Compile(b, main.dataSet));
            continue;
        }
        switch (b->BandType()) {
        case QR::rbTitle: titles.push_back(Compile(b, main.dataSet)); break;
        case QR::rbPageHeader: pageHeaders.push_back(Compile(b, main.dataSet)); break;
        case QR::rbPageFooter: pageFooters.push_back(Compile(b, main.dataSet)); break;
        case QR::rbColumnHeader: columnHeaders.push_back(Compile(b, main.dataSet)); break;
        case QR::rbDetail: main.details.push_back(Compile(b, main.dataSet)); break;
        case QR::rbSummary: summaries.push_back(Compile(b, main.dataSet)); break;
        case QR::rbOverlay: overlays.push_back(Compile(b, main.dataSet)); break;
        case QR::rbWild: wilds.push_back(Compile(b, main.dataSet)); break;
        default: break; // group footers and sub-detail headers come through their owners
        }
    }
    // Child bands follow their parents; a child's child follows it in turn.
    for (TQRCustomBand* b : bands)
        if (auto* child = qobject_cast<TQRChildBand*>(b))
            if (BandOut* parent = byBand.value(child->ParentBand())) {
                // Child bands come after every other band is compiled, so their parent's BandOut
                // can be found; a child whose parent has none is skipped. A child is compiled with
                // no data scope.
                parent->child = Compile(child, nullptr);
                parent->child->column = parent->column;
            }
    // A second pass copies the parent's column flag to each child that has no child of its own.
    for (TQRCustomBand* b : bands)
        if (auto* child = qobject_cast<TQRChildBand*>(b))
            if (BandOut* self = byBand.value(child); self && self->child == nullptr)
                if (BandOut* parent = byBand.value(child->ParentBand()))
                    self->column = parent->column;
    // Aggregates advance with the records of their master.
    for (const auto& b : bandOuts)
        for (const auto& c : b->controls)
            for (TQRExpression* e : c->Expressions())
                if (e->HasAggregates()) {
                    // A band as aggregate master stands for the report unless it is a sub-detail;
                    // a master that drives nothing falls back to the main driver in DriverOf.
                    QObject* master = c->AggregateMaster();
                    if (auto* band = qobject_cast<TQRCustomBand*>(master); band && !qobject_cast<TQRSubDetail*>(band))
                        master = &report;
                    DriverOf(master)->aggregates.push_back(e);
                }
}

void TQRGenerator::Impl::Fetch(TDataSet* ds, const QObject* user, bool first)
{
    // A set left closed has no rows, and RunDriver then sees it as inactive.
    if (!ds->Active() && ds->LeftClosed())
        return; // no rows
    try {
        if (first)
            ds->First();
        else
            ds->Next();
    } catch (const EQRCancelled&) {
        // Already a cancel, so it is rethrown as is before the handlers below can see it.
        throw;
    } catch (const EAbort&) {
        // The statement was stopped while the run waited for its rows: the run stops there, the
        // pages made so far kept.
        throw EQRCancelled();
    } catch (const EDatabaseError& e) {
        throw ReadError(ds, user, e);
    }
}

int TQRGenerator::Impl::Count(TDataSet* ds)
{
    try {
        return ds->RecordCount();
    } catch (const EQRCancelled&) {
        throw;
    } catch (const EAbort&) {
        throw EQRCancelled();
    } catch (const EDatabaseError& e) {
        throw ReadError(ds, &report, e);
    }
}

void TQRGenerator::Impl::RunDriver(Driver& d)
{
    TDataSet* ds = d.dataSet;
    TQRRowCache* cache = ds ? &data.Cache(ds) : nullptr;
    const bool isMain = d.master == &report;
    if (ds)
        Fetch(ds, d.master, true);
    int records = 0;
    for (;;) {
        // Without a data set the body runs exactly once, while records is still 0.
        const bool has = ds ? ds->Active() && !ds->Eof() : records == 0;
        if (!has)
            break;
        CheckCancel();
        if (cache)
            cache->Load();
        if (records == 0)
            PrintBand(d.header);
        // The outermost group whose value changed closes every group inside it.
        size_t changed = d.groups.size();
        std::vector<QVariant> values(d.groups.size());
        for (size_t g = 0; g < d.groups.size(); ++g) {
            values[g] = d.groups[g].expr->Value();
            // Finds the outermost group whose value changed; on the first record every group
            // opens. With groups on country, then city, and only the city changing, changed is 1:
            // the city group closes and reopens and the country group stays.
            if (changed == d.groups.size() && (records == 0 || values[g] != d.groups[g].last))
                changed = g;
        }
        if (records > 0 && changed < d.groups.size()) {
            // Footers of the closing groups read the previous record through UsePrevious, and
            // close innermost first.
            data.UsePrevious(true);
            for (size_t g = d.groups.size(); g-- > changed;)
                CloseGroup(d.groups[g]);
            data.UsePrevious(false);
        }
        // Aggregates take the new record only after those footers print, so the closing footers'
        // totals exclude it and the new headers' totals include it.
        for (TQRExpression* e : d.aggregates)
            e->UpdateAggregates();
        for (size_t g = changed; g < d.groups.size(); ++g) {
            d.groups[g].last = values[g];
            PrintBand(d.groups[g].header);
            openGroups.push_back(&d.groups[g]);
        }
        ++records;
        if (isMain)
            info.detailNo = records;
        // Sub-details with printBefore run before this record's detail bands, and the rest run
        // after them.
        for (Driver* sub : d.children)
            if (sub->printBefore)
                RunDriver(*sub);
        PrintAll(d.details);
        for (Driver* sub : d.children)
            if (!sub->printBefore)
                RunDriver(*sub);
        for (BandOut* loop : d.loops) {
            if (auto* l = qobject_cast<TQRLoopBand*>(loop->band)) {
                for (int i = 0; i < l->PrintCount(); ++i)
                    PrintBand(loop);
            } else if (auto* strings = qobject_cast<TQRStringsBand*>(loop->band)) {
                // Its controls reach the line being printed as Item.
                const QStringList items = strings->Items();
                for (const QString& item : items) {
                    strings->SetItem(item);
                    PrintBand(loop);
                }
                // The item is cleared once all the strings are printed.
                strings->SetItem(QString());
            }
        }
        // Without a data set, the next check of records ends the loop.
        if (!ds)
            continue;
        Fetch(ds, d.master, false);
    }
    // At the end every group still open closes, innermost first, provided any record came.
    for (size_t g = d.groups.size(); records > 0 && g-- > 0;)
        CloseGroup(d.groups[g]);
    // A driver without records prints its header and footer only with printIfEmpty.
    if (records > 0 || d.printIfEmpty) {
        if (records == 0)
            PrintBand(d.header);
        PrintBand(d.footer);
    }
    // The row cache is emptied once this driver's records are done.
    if (cache)
        cache->Clear();
}

void TQRGenerator::Impl::CloseGroup(Group& g)
{
    // The group leaves openGroups before its footer prints.
    openGroups.erase(std::remove(openGroups.begin(), openGroups.end(), &g), openGroups.end());
    PrintBand(g.footer);
}

std::unique_ptr<TQRPreparedReport> TQRGenerator::Impl::Start()
{
    // A cancel reaches any statement that the data-set opens in Build wait on.
    const platform::TStatementStopScope stops([this] { return StopAsked(); });
    const TQRPage& p = *report.Page();
    const QSizeF sizeMM = p.PageSizeMM();
    auto out = std::make_unique<TQRPreparedReport>(sizeMM * kPixelsPerMM);
    prepared = out.get();
    prepared->SetTitle(report.ReportTitle());
    Build();
    bool print = true;
    // BeforePrint can veto by clearing print; Start then returns null and Run must not follow.
    if (report.BeforePrint)
        report.BeforePrint(&report, print);
    if (!print)
        return nullptr;
    // The report stays unfinished until the Finish guard in Run marks it.
    prepared->SetFinished(false);
    return out;
}

void TQRGenerator::Impl::Run()
{
    const TQRPage& p = *report.Page();
    const QSizeF sizeMM = p.PageSizeMM();
    pageHeight = sizeMM.height() * kPixelsPerMM;
    left = p.LeftMargin() * kPixelsPerMM;
    top = p.TopMargin() * kPixelsPerMM;
    printWidth = (sizeMM.width() - p.LeftMargin() - p.RightMargin()) * kPixelsPerMM;
    columns = p.UsedColumns();
    columnSpace = p.ColumnSpace() * kPixelsPerMM;
    // Columns share what is left after the gaps: 180 mm of print width, 2 columns and 10 mm of
    // space give 85 mm each, in pixels.
    columnWidth = (printWidth - (columns - 1) * columnSpace) / columns;
    double footerHeight = 0;
    for (BandOut* f : pageFooters)
        if (f->band->Enabled())
            footerHeight += f->band->Height();
    // Page footers sit above the bottom margin; only enabled ones take room.
    footerTop = pageHeight - p.BottomMargin() * kPixelsPerMM - footerHeight;
    // Room for the wild bands below the content of every page.
    double wildHeight = 0;
    for (BandOut* w : wilds)
        if (w->band->Enabled())
            wildHeight += w->band->Height();
    // Content must stop above the wild bands, which sit over the page footers.
    bottomLimit = footerTop - wildHeight;
    // Never below 1.
    info.pageRoom = std::max(1.0, bottomLimit - top);

    // The run's cancel reaches a statement it waits for.
    const platform::TStatementStopScope stops([this] { return StopAsked(); });
    info.started = QDateTime::currentDateTime();
    info.reportTitle = report.ReportTitle();
    info.keepAlive = [this] { KeepAlive(); };
    TDataSet* mainSet = report.DataSet();
    info.detailCount = [this, mainSet] {
        // The count query runs on first use, while detailCount is still negative, and its result
        // is reused afterwards.
        if (detailCount < 0)
            detailCount = mainSet ? Count(mainSet) : 0;
        return detailCount;
    };
    sinceProgress.start();

    // Marks the prepared report finished on every exit from Run, including the early return and
    // the cancel.
    struct Finish {
        TQRPreparedReport* prepared;
        ~Finish() { prepared->SetFinished(true); }
    } finish{prepared};
    try {
        // When an empty report must not print, the main set is read first and an empty set ends
        // the run with no page; RunDriver reads again from the first record.
        if (mainSet && !report.PrintIfEmpty()) {
            Fetch(mainSet, &report, true);
            if (!mainSet->Active() || mainSet->Eof())
                return;
        }
        StartPage();
        RunDriver(*drivers.front());
        PrintAll(summaries);
        EndPage(true);
    } catch (const EQRCancelled&) {
        // What was made so far stays, the page being filled with it.
        stopped = true;
        // The page being filled is kept only if it already holds bands.
        if (pageOpen && !page.bands.empty()) {
            prepared->AddPage(std::move(page));
            ++pagesDone;
        }
    }
}

void TQRGenerator::Impl::Progress()
{
    // Checked both before and after the handler, so a cancel set by the handler stops the run at
    // once.
    CheckCancel();
    sinceProgress.restart();
    if (onProgress && *onProgress) {
        TQRGenerationProgress progress;
        progress.pages = prepared->PageCount();
        progress.records = info.detailNo;
        progress.recordCount = detailCount;
        (*onProgress)(progress);
    }
    CheckCancel();
}

TQRGenerator::TQRGenerator(TQuickRep& report) : d(std::make_unique<Impl>(report))
{
    // Points at the member, so a handler assigned to OnProgress later is still seen.
    d->onProgress = &OnProgress;
}

TQRGenerator::~TQRGenerator()
{
    d->FinishStatements();
}

void TQRGenerator::Impl::FinishStatements()
{
    // The QPointer skips sets deleted in the meantime.
    for (const QPointer<TDataSet>& ds : used)
        if (ds)
            ds->FinishStatement();
    // While alive is set, every data set of the report also finishes its statement.
    if (alive)
        for (TDataSet* ds : report.DataSets())
            ds->FinishStatement();
}

std::unique_ptr<TQRPreparedReport> TQRGenerator::Start()
{
    return d->Start();
}

void TQRGenerator::Run()
{
    struct Finish {
        Impl& d;
        // Statements are finished even when Run throws.
        ~Finish() { d.FinishStatements(); }
    } finish{*d};
    d->Run();
}

std::unique_ptr<TQRPreparedReport> TQRGenerator::Generate()
{
    std::unique_ptr<TQRPreparedReport> prepared = Start();
    if (prepared)
        Run();
    // A stopped run throws even though the pages made are in prepared, which is then dropped. A
    // caller wanting the partial report calls Start and Run itself and reads Cancelled and
    // PagesDone.
    if (d->stopped)
        throw EQRCancelled();
    return prepared;
}

bool TQRGenerator::Cancelled() const
{
    return d->stopped;
}

void TQRGenerator::SetCancelCheck(std::function<bool()> check)
{
    d->cancelCheck = std::move(check);
}

void TQRGenerator::Cancel()
{
    d->cancelled = true;
}

int TQRGenerator::PagesDone() const
{
    return d->pagesDone;
}

bool TQRGenerator::Impl::StopAsked()
{
    // cancelCheck is polled only until it first answers true, after which cancelled stays set;
    // alive being false also counts as a stop.
    if (!cancelled && cancelCheck && cancelCheck())
        cancelled = true;
    return cancelled || !alive;
}

void TQRGenerator::Impl::CheckCancel()
{
    if (StopAsked())
        throw EQRCancelled();
}

std::unique_ptr<TQRPreparedReport> PrepareReport(TQuickRep& report)
{
    // The temporary generator's destructor finishes the statements of the sets it used.
    return TQRGenerator(report).Generate();
}
