/*
 * Shows the progress window of package work and passes row numbers to one process-wide listener.
 * The constructor shows the form, Row throttles and forwards updates, and the destructor hides the
 * form; without a form, Row still calls the listener and handles pending events.
 */
#include "reports/package/PackageProgress.h"
#include "shell/FormProgress.h"
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace olp {

namespace {
// A function-local static shared by every progress object, empty until SetPackageRowListener sets
// one.
std::function<void(int)>& RowListener()
{
    static std::function<void(int)> listener;
    return listener;
}
} // namespace

void SetPackageRowListener(std::function<void(int row)> listener)
{
    RowListener() = std::move(listener);
}

TPackageProgress::TPackageProgress(const QString& table, int count) : FForm(shell::FormProgress()), FCount(count)
{
    FClock.start();
    if (!FForm)
        return;
    // A bar that only moves when the end is not known.
    FForm->ProgressBar1->setRange(0, count < 0 ? 0 : qMax(count, 1));
    FForm->ProgressBar1->setValue(0);
    FForm->Label1->setText(RowText(1));
    FForm->StatusBar1->showMessage(QStringLiteral("Tabela : ") + table);
    FForm->show();
    FForm->raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TPackageProgress::~TPackageProgress()
{
    if (!FForm)
        return;
    FForm->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TPackageProgress::RowText(int row) const
{
    return FCount < 0 ? QStringLiteral("Rekord %1 : ").arg(row)
                      : QStringLiteral("Rekord %1 z %2 : ").arg(row).arg(FCount);
}

void TPackageProgress::Row(int row)
{
    // Passes only multiples of ten that come at least 25 ms after the last pass. Example: after
    // row 10 passed, rows 20, 30 and 40 arriving 15 ms apart report only row 30.
    if (row % 10 != 0 || FClock.elapsed() < 25)
        return;
    FClock.restart();
    if (RowListener())
        RowListener()(row);
    if (FForm) {
        FForm->Label1->setText(RowText(row));
        if (FCount >= 0)
            FForm->ProgressBar1->setValue(qMin(row, FForm->ProgressBar1->maximum()));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace olp
