/*
 * Progress panel and window used during long report runs. The panel's gauge runs in one of two
 * modes: a percentage (range 0 to 100) or a busy indicator (range 0 to 0). Percent reads the mode
 * back from the gauge's maximum. Cancel is latched: it emits CancelRequested once and keeps the
 * button disabled until Reset. The window only hosts a panel and turns its own rejection into the
 * panel's cancel.
 */
#include "engine/output/QRProgress.h"
#include "engine/generation/QRGenerator.h"
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

bool ProcessPendingEvents()
{
    // The queued quit is posted behind the events already waiting, so they are handled first. Only
    // a loop left with code 0, as that quit leaves it, counts as a normal return.
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    return loop.exec() == 0;
}

TQRProgressPanel::TQRProgressPanel(QWidget* parent)
    : QWidget(parent), FGauge(new QProgressBar(this)), FText(new QLabel(this)),
      FCancel(new QPushButton(QStringLiteral("Anuluj"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGauge->setRange(0, 100);
    FGauge->setTextVisible(false);
    FGauge->setMinimumWidth(120);
    // Sized for the wider of the two longest texts the panel shows, so the label keeps its width
    // as the numbers grow.
    FText->setMinimumWidth(
        std::max(FText->fontMetrics().horizontalAdvance(QStringLiteral("Tworzenie strony 0000000")),
                 FText->fontMetrics().horizontalAdvance(QStringLiteral("Trwa otwieranie zapytania SQL (0000 s)"))));
    FCancel->setToolTip(QStringLiteral("Przerwij tworzenie raportu"));
    layout->addWidget(FGauge);
    layout->addWidget(FText);
    layout->addWidget(FCancel);
    connect(FCancel, &QPushButton::clicked, this, &TQRProgressPanel::Cancel);
}

void TQRProgressPanel::SetPercent(int percent)
{
    // The range is set again because SetBusy may have left the gauge at 0 to 0.
    FGauge->setRange(0, 100);
    FGauge->setValue(std::clamp(percent, 0, 100));
    FText->setText(QString::number(FGauge->value()) + QStringLiteral("% ") + QStringLiteral(" Completed"));
}

void TQRProgressPanel::SetBusy(const QString& text)
{
    FGauge->setRange(0, 0);
    FText->setText(text);
}

void TQRProgressPanel::ShowGeneration(const TQRGenerationProgress& progress)
{
    // records is widened before multiplying, so records * 100 cannot overflow: 2,500 of 10,000
    // records give 25.
    if (progress.recordCount > 0)
        SetPercent(int(qint64(progress.records) * 100 / progress.recordCount));
    else
        SetBusy(QStringLiteral("Tworzenie strony %1").arg(progress.pages + 1));
}

void TQRProgressPanel::ShowStatementWait(qint64 elapsedMs)
{
    SetBusy(QStringLiteral("Trwa otwieranie zapytania SQL (%1 s)").arg(elapsedMs / 1000));
}

int TQRProgressPanel::Percent() const
{
    return FGauge->maximum() > 0 ? FGauge->value() : -1;
}

QString TQRProgressPanel::Text() const
{
    return FText->text();
}

void TQRProgressPanel::Cancel()
{
    // Repeated presses or calls emit nothing more.
    if (FCancelled)
        return;
    FCancelled = true;
    FCancel->setEnabled(false);
    emit CancelRequested();
}

void TQRProgressPanel::Reset()
{
    FCancelled = false;
    FCancel->setEnabled(true);
    SetPercent(0);
}

TQRProgressWindow::TQRProgressWindow(QWidget* parent) : QDialog(parent), FPanel(new TQRProgressPanel(this))
{
    setWindowTitle(QStringLiteral("Postęp"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPanel);
    resize(420, sizeHint().height());
}

// Escape or closing the window lands here and cancels instead of hiding the dialog.
void TQRProgressWindow::reject()
{
    FPanel->Cancel();
}
