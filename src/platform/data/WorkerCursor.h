// A cursor whose driver calls run on a worker thread while the calling thread waits with progress
// and "Anuluj" (RunStatementCall). Rows come over in batches, so that a walk costs one hand-over
// per batch and not per row: the first row with the execution, then batches growing to
// kBatchRows, each ending early once its rows take a while to come or grow large.
#pragma once
#include "platform/data/RowCursor.h"
#include <exception>
#include <functional>
#include <memory>

class TWorkerCursor : public TRowCursor {
public:
    // `inner` is the cursor the calls go to; `keep` lives as long as it (its connection).
    // `timeoutSeconds` limits each wait for the statement to run or for its next rows (0: none).
    TWorkerCursor(std::shared_ptr<TRowCursor> inner, std::shared_ptr<void> keep, int timeoutSeconds);
    ~TWorkerCursor() override;
    TWorkerCursor(const TWorkerCursor&) = delete;
    TWorkerCursor& operator=(const TWorkerCursor&) = delete;

    // Runs `work` on the worker with the inner cursor's cancel (preparing and running the statement,
    // reading its columns), then reads the first row; `work` must own what it uses. Throws what it
    // throws, ECommandCancelled and ECommandTimeout as RunStatementCall.
    void Run(std::function<void()> work);
    void Execute(const QVariantList& values) override;
    bool Next(QList<QVariant>& row) override;
    // Hands every row left to `keep`: those read already here, the rest in one call on the worker
    // (`keep` runs there then and must own what it uses), so that the whole walk is one wait with
    // progress and "Anuluj", its time-out counted from its start. Throws as Next.
    void ReadRest(std::function<void(const QList<QVariant>&)> keep);
    void Cancel() override;
    std::vector<int> TakeCutColumns() override;
    // Ends the result now that nobody reads on (Close of the inner cursor). True when the rows not
    // yet walked are all here (the result had ended), so that the walk goes on with them; false
    // when they were dropped and the statement must run again.
    bool Finish();
    // True after a call was stopped ("Anuluj" or the time-out): the cursor reads nothing more and
    // its statement is run anew through a new cursor.
    bool Stopped() const;
    // Called when a stopped call is left to end on its own (its connection should not serve others).
    std::function<void()> OnLeftRunning;

    // Rows per batch at most, and the bytes of values after which a batch ends.
    static constexpr int kBatchRows = 4096;
    static constexpr qsizetype kBatchBytes = 1 << 20;
    // Milliseconds a batch waits for more rows once it has some.
    static constexpr int kBatchMs = 50;

private:
    struct Shared;
    void ExecuteWith(std::function<void()> execute);
    void Call(std::function<void()> work);
    // What comes before the next call: the stop or failure that ended the last one (thrown), or
    // true when the result has no rows left.
    bool Ended();
    std::shared_ptr<Shared> d;
    int FTimeout;
    bool FStopped = false;
    std::exception_ptr FPendingStop; // thrown once the batch read before the stop is walked
    // The batch being walked.
    std::vector<QList<QVariant>> FRows;
    size_t FNext = 0;
};
