#include "platform/data/WorkerCursor.h"
#include "platform/data/StatementWait.h"
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <set>

QString CutText(QString text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    qsizetype keep = kMaxTextLength;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return text + kCutMark;
}

namespace {

// About what a value takes in memory, to end a batch of large values early.
qsizetype ValueBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return 16 + value.toString().size() * 2;
    case QMetaType::QByteArray: return 16 + value.toByteArray().size();
    default: return 16;
    }
}

} // namespace

// What the calls share with the worker: a call that is left to end on its own keeps it.
struct TWorkerCursor::Shared {
    std::shared_ptr<TRowCursor> inner;
    std::shared_ptr<void> keep;
    std::vector<QList<QVariant>> rows; // filled by a batch
    int batchRows = 1;                 // rows the next batch reads at most
    bool end = false;                  // the result has no rows left
    std::exception_ptr failure;        // a row failed after the batch's earlier rows
    std::set<int> cut;
    std::atomic<bool> stop{false}; // the call was cancelled: it reads no further row

    void TakeCuts()
    {
        for (int column : inner->TakeCutColumns())
            cut.insert(column);
    }

    // Reads the next batch on the worker: one row first after an execution, then more each time,
    // no longer than a moment once it has rows.
    void ReadBatch()
    {
        QElapsedTimer batch;
        batch.start();
        qsizetype bytes = 0;
        std::vector<QList<QVariant>> read;
        try {
            QList<QVariant> next;
            while (int(read.size()) < batchRows && bytes < kBatchBytes && !stop
                   && (read.empty() || batch.elapsed() < kBatchMs)) {
                if (!inner->Next(next)) {
                    end = true;
                    break;
                }
                for (const QVariant& v : next)
                    bytes += ValueBytes(v);
                read.push_back(std::move(next));
            }
        } catch (...) {
            // The rows before the failure come first; the failure follows them.
            if (read.empty())
                throw;
            failure = std::current_exception();
        }
        TakeCuts();
        rows = std::move(read);
        batchRows = std::min(batchRows * 4, kBatchRows);
    }
};

TWorkerCursor::TWorkerCursor(std::shared_ptr<TRowCursor> inner, std::shared_ptr<void> keep, int timeoutSeconds)
    : d(std::make_shared<Shared>()), FTimeout(std::max(0, timeoutSeconds))
{
    d->inner = std::move(inner);
    d->keep = std::move(keep);
}

TWorkerCursor::~TWorkerCursor() = default;

void TWorkerCursor::Call(std::function<void()> work)
{
    // A stopped call may still run: nothing of this cursor is touched again.
    if (FStopped)
        throw ECommandCancelled();
    std::weak_ptr<Shared> shared = d;
    bool left = false;
    try {
        platform::RunStatementCall(
            std::move(work),
            [shared] {
                if (const auto s = shared.lock()) {
                    s->stop = true;
                    s->inner->Cancel();
                }
            },
            FTimeout,
            [this, &left] {
                left = true;
                if (OnLeftRunning)
                    OnLeftRunning();
            });
    } catch (const EStatementStopped&) {
        const std::exception_ptr failure = std::current_exception();
        FStopped = true;
        // Rows the batch read before the stop come first, the stop after them.
        if (left || d->rows.empty())
            throw;
        FPendingStop = failure;
    }
    FRows = std::move(d->rows);
    d->rows.clear();
    FNext = 0;
}

void TWorkerCursor::Run(std::function<void()> work)
{
    ExecuteWith(std::move(work));
}

void TWorkerCursor::Execute(const QVariantList& values)
{
    ExecuteWith([s = d, values] { s->inner->Execute(values); });
}

void TWorkerCursor::ExecuteWith(std::function<void()> execute)
{
    if (FStopped)
        throw ECommandCancelled();
    FRows.clear();
    FNext = 0;
    d->end = false;
    d->failure = nullptr;
    d->batchRows = 1;
    d->stop = false;
    // The first row comes with the execution: a statement's first wait is for its first row.
    Call([s = d, execute = std::move(execute)] {
        execute();
        s->ReadBatch();
    });
}

bool TWorkerCursor::Ended()
{
    if (FPendingStop) {
        const std::exception_ptr stop = FPendingStop;
        FPendingStop = nullptr;
        std::rethrow_exception(stop);
    }
    if (FStopped)
        return true;
    if (d->failure) {
        const std::exception_ptr failure = d->failure;
        d->failure = nullptr;
        d->end = true;
        std::rethrow_exception(failure);
    }
    return d->end;
}

bool TWorkerCursor::Next(QList<QVariant>& row)
{
    if (FNext >= FRows.size()) {
        FRows.clear();
        FNext = 0;
        if (Ended())
            return false;
        Call([s = d] { s->ReadBatch(); });
        if (FRows.empty())
            return false;
    }
    row = std::move(FRows[FNext++]);
    return true;
}

void TWorkerCursor::ReadRest(std::function<void(const QList<QVariant>&)> keep)
{
    for (; FNext < FRows.size(); ++FNext)
        keep(FRows[FNext]);
    FRows.clear();
    FNext = 0;
    if (Ended())
        return;
    Call([s = d, keep = std::move(keep)] {
        QList<QVariant> row;
        while (!s->stop) {
            if (!s->inner->Next(row)) {
                s->end = true;
                break;
            }
            keep(row);
        }
        s->TakeCuts();
    });
}

bool TWorkerCursor::Finish()
{
    // A stopped call may still run: nothing of this cursor is touched again.
    if (FStopped)
        return false;
    const bool whole = d->end && !d->failure;
    if (!whole) {
        FRows.clear();
        FNext = 0;
        d->end = true;
        d->failure = nullptr;
    }
    d->inner->Close();
    return whole;
}

void TWorkerCursor::Cancel()
{
    d->inner->Cancel();
}

bool TWorkerCursor::Stopped() const
{
    return FStopped;
}

std::vector<int> TWorkerCursor::TakeCutColumns()
{
    std::vector<int> columns(d->cut.begin(), d->cut.end());
    d->cut.clear();
    return columns;
}
