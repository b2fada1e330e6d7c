/*
 * Shows a prepared report in a modal preview dialog, one page at a time at a chosen zoom, with
 * buttons to page through it, zoom, print and export. Generate runs the generator without
 * returning until the run ends; its progress callback refreshes the page label and view whenever
 * the page count changes, then pumps events so the window answers meanwhile. FGenerating, FClosed
 * and FInterrupted carry the run's state to PageText and Refresh, which derive every label and
 * button state from the page count and the zoom. PreviewReport and PrintReport create the
 * generator, start it, run it, and then either keep the preview open or hand the pages to the
 * print dialog.
 */
#include "engine/output/QRPreview.h"
#include "engine/model/QRError.h"
#include "engine/output/QRExport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/QRProgress.h"
#include "engine/model/QuickRep.h"
#include "platform/data/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/PlainText.h"
#include "platform/data/StatementWait.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The page drawn at the window's zoom.
class TQRPreviewPage : public QWidget {
public:
    // The report is held by reference and must stay valid for as long as this widget can paint.
    TQRPreviewPage(const TQRPreparedReport& report, QWidget* parent) : QWidget(parent), FReport(report) {}
    // The widget's fixed size is the page size times the scale, rounded, so the scroll area knows
    // how much to scroll: 794 x 1123 at 0.5 gives 397 x 562.
    void Show(int pageIndex, double scale)
    {
        FIndex = pageIndex;
        FScale = scale;
        setFixedSize((FReport.PageSize() * scale).toSize());
        update();
    }

protected:
    // The white fill comes first, so a page index that is out of range or a page that fails to
    // load still shows as a blank sheet.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Refresh passes -1 when there are no pages; the index may also be out of range while
        // generation is still adding pages.
        if (FIndex < 0 || FIndex >= FReport.PageCount())
            return;
        try {
            // The page is read back from the report on every paint; an EQRError is caught here so
            // it never escapes a paint event.
            TQRPageRenderer(FReport, painter, FScale).DrawPage(FReport.Page(FIndex));
        } catch (const EQRError& e) {
            // a page that cannot be read back says so on the page
            painter.setPen(Qt::red);
            painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             e.Message());
        }
    }

private:
    const TQRPreparedReport& FReport;
    int FIndex = -1;
    double FScale = 1;
};

namespace {

// Toolbar buttons are added as widgets, so the ones that do not fit move behind the toolbar's
// overflow arrow.
QToolButton* Button(QToolBar* tools, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(tools);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    tools->addWidget(b);
    return b;
}

// A fixed 16-pixel spacer that separates groups of buttons.
void Gap(QToolBar* tools)
{
    auto* gap = new QWidget(tools);
    gap->setFixedWidth(16);
    tools->addWidget(gap);
}

// Zoom percentages in ascending order; ZoomIn and ZoomOut rely on this order, and the ends match
// SetZoom's 10..400 clamp.
constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

TQRPreviewWindow::TQRPreviewWindow(std::unique_ptr<TQRPreparedReport> report, QWidget* parent)
    : QDialog(parent), FReport(std::move(report))
{
    setWindowTitle(QStringLiteral("Podgląd wydruku")
                   + (FReport->Title().isEmpty() ? QString() : QStringLiteral(" - ") + FReport->Title()));
    setModal(true);
    resize(900, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    // On a narrow screen the buttons that do not fit wait behind the bar's arrow; "Zamknij" stays.
    auto* tools = new QToolBar(bar);
    tools->setMovable(false);
    tools->setFloatable(false);
    barLayout->addWidget(tools, 1);
    FFirst = Button(tools, QStringLiteral("|<"), QStringLiteral("Pierwsza strona"));
    FPrior = Button(tools, QStringLiteral("<"), QStringLiteral("Poprzednia strona"));
    FPageLabel = new QLabel(tools);
    // Room for the longest text, so that the bar stays put while the count grows.
    FPageLabel->setMinimumWidth(
        FPageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Strona 00000 z 00000 (przerwano)")));
    FPageLabel->setAlignment(Qt::AlignCenter);
    tools->addWidget(FPageLabel);
    FNext = Button(tools, QStringLiteral(">"), QStringLiteral("Następna strona"));
    FLast = Button(tools, QStringLiteral(">|"), QStringLiteral("Ostatnia strona"));
    Gap(tools);
    QToolButton* zoomOut = Button(tools, QStringLiteral("-"), QStringLiteral("Pomniejsz"));
    FZoomLabel = new QLabel(tools);
    tools->addWidget(FZoomLabel);
    QToolButton* zoomIn = Button(tools, QStringLiteral("+"), QStringLiteral("Powiększ"));
    QToolButton* whole = Button(tools, QStringLiteral("Cała strona"), QStringLiteral("Cała strona w oknie"));
    QToolButton* width = Button(tools, QStringLiteral("Szerokość"), QStringLiteral("Szerokość strony"));
    QToolButton* full = Button(tools, QStringLiteral("100 %"), QStringLiteral("Rzeczywisty rozmiar"));
    Gap(tools);
    FPrint = Button(tools, QStringLiteral("Drukuj"), QStringLiteral("Drukuj raport"));
    FExport = Button(tools, QStringLiteral("Eksportuj"), QStringLiteral("Zapisz raport do pliku PDF, CSV lub HTML"));
    auto* close = new QToolButton(bar);
    close->setText(QStringLiteral("Zamknij"));
    close->setToolTip(QStringLiteral("Zamknij podgląd"));
    close->setAutoRaise(true);
    barLayout->addWidget(close);
    layout->addWidget(bar);
    // The progress has a row of its own below the buttons, so that the window fits a narrow screen.
    FProgress = new TQRProgressPanel(this);
    FProgress->setContentsMargins(6, 0, 6, 0);
    FProgress->hide();
    layout->addWidget(FProgress);

    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    // The page widget refers to the report this window owns through FReport.
    FView = new TQRPreviewPage(*FReport, FScroll);
    FScroll->setWidget(FView);
    layout->addWidget(FScroll, 1);
    FStatus = platform::PlainLabel(QString(), this);
    FStatus->setContentsMargins(6, 2, 6, 2);
    FStatus->setWordWrap(true);
    FStatus->hide();
    layout->addWidget(FStatus);

    connect(FFirst, &QToolButton::clicked, this, [this] { FirstPage(); });
    connect(FPrior, &QToolButton::clicked, this, [this] { PriorPage(); });
    connect(FNext, &QToolButton::clicked, this, [this] { NextPage(); });
    connect(FLast, &QToolButton::clicked, this, [this] { LastPage(); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(whole, &QToolButton::clicked, this, [this] { FitPage(); });
    connect(width, &QToolButton::clicked, this, [this] { FitWidth(); });
    connect(full, &QToolButton::clicked, this, [this] { SetZoom(100); });
    connect(FPrint, &QToolButton::clicked, this, [this] { Print(); });
    connect(FExport, &QToolButton::clicked, this, [this] { Export(); });
    // accept goes through done(), which sets FClosed, so closing during generation stops the run.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    // Sets the labels and button states for the initial state, which has no pages yet.
    Refresh();
}

TQRPreviewWindow::~TQRPreviewWindow() = default;

// After the window is shown, it is widened towards its size hint but kept within the screen's
// available area minus the frame; for example, with 1350 pixels of room and a size hint of 1400,
// the width becomes 1350. Its frame is then moved back onto the screen.
void TQRPreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without a screen there is nothing to fit to, so size and position are left as they are.
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize room = available.size() - frame;
    // Wide enough for every button where the screen allows, never wider than the screen.
    const int wide = std::min(std::max(width(), sizeHint().width()), room.width());
    if (wide != width() || height() > room.height())
        resize(wide, std::min(height(), room.height()));
    QRect placed = frameGeometry();
    // The std::max keeps the clamp's upper bound at or above its lower bound when the window is as
    // wide as, or wider than, the available area; std::clamp requires that.
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() - placed.width() + 1)));
    placed.moveTop(
        std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height() + 1)));
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

int TQRPreviewWindow::PageCount() const
{
    return FReport->PageCount();
}

void TQRPreviewWindow::SetCurrentPage(int page)
{
    // With zero pages the upper bound is still 1, so FPage never drops below 1.
    FPage = std::clamp(page, 1, std::max(1, PageCount()));
    Refresh();
}

void TQRPreviewWindow::SetZoom(int percent)
{
    FZoom = std::clamp(percent, 10, 400);
    Refresh();
}

// Picks the first step above the current zoom: 110 moves to 125. At 400 no step is larger, so
// nothing changes.
void TQRPreviewWindow::ZoomIn()
{
    for (int step : kZoomSteps)
        if (step > FZoom) {
            SetZoom(step);
            return;
        }
}

// Picks the largest step below the current zoom: 110 moves to 100. At 10 nothing changes.
void TQRPreviewWindow::ZoomOut()
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < FZoom) {
            SetZoom(*it);
            return;
        }
}

// 20 pixels of the viewport are left as margin. A viewport 900 pixels wide gives 880 * 100 / 794 ≈
// 110.8, which is truncated to 110 %.
void TQRPreviewWindow::FitWidth()
{
    const int available = FScroll->viewport()->width() - 20;
    SetZoom(int(available * 100 / FReport->PageSize().width()));
}

// The smaller of the two ratios is used, so the whole page fits. A viewport of 880 x 700 gives 860
// x 680, so zx ≈ 108.3 and zy ≈ 60.6, and the zoom becomes 60 %.
void TQRPreviewWindow::FitPage()
{
    const QSize available = FScroll->viewport()->size() - QSize(20, 20);
    const double zx = available.width() * 100 / FReport->PageSize().width();
    const double zy = available.height() * 100 / FReport->PageSize().height();
    SetZoom(int(std::min(zx, zy)));
}

QString TQRPreviewWindow::PageText() const
{
    // With no pages the current page shows as 0 rather than FPage's minimum of 1.
    const QString text = QStringLiteral("Strona %1 z %2").arg(PageCount() == 0 ? 0 : FPage).arg(PageCount());
    if (FGenerating)
        return text + QStringLiteral("…");
    return FInterrupted ? text + QStringLiteral(" (przerwano)") : text;
}

// This is the single place that pushes state to the widgets. FPage is clamped again because the
// page count changes during generation. Printing and export stay disabled until the run ends.
void TQRPreviewWindow::Refresh()
{
    FPage = std::clamp(FPage, 1, std::max(1, PageCount()));
    FView->Show(PageCount() == 0 ? -1 : FPage - 1, FZoom / 100.0);
    FPageLabel->setText(PageText());
    FZoomLabel->setText(QStringLiteral("%1 %").arg(FZoom));
    FFirst->setEnabled(FPage > 1);
    FPrior->setEnabled(FPage > 1);
    FNext->setEnabled(FPage < PageCount());
    FLast->setEnabled(FPage < PageCount());
    FPrint->setEnabled(!FGenerating);
    FExport->setEnabled(!FGenerating);
}

// Shows the window application-modal, without exec, and runs the generator synchronously; events
// are processed only inside the callbacks. Returns false when the window was closed during the
// run, so the caller skips exec.
bool TQRPreviewWindow::Generate(TQRGenerator& generator)
{
    FGenerating = true;
    // Clears a close left over from an earlier run, so only a close during this run counts.
    FClosed = false;
    FProgress->Reset();
    FProgress->SetBusy(QStringLiteral("Tworzenie strony 1"));
    FProgress->show();
    // The Done guard's destructor clears FGenerating, hides the progress panel and refreshes the
    // window on every way out of this method, including an exception thrown by Run.
    struct Done {
        TQRPreviewWindow* window;
        ~Done()
        {
            window->FGenerating = false;
            window->FProgress->hide();
            window->Refresh();
        }
    } done{this};
    Refresh();
    setWindowModality(Qt::ApplicationModal);
    show();
    // Holds the last page count refreshed, so the label and view are redrawn only when the count
    // changes, not on every progress call.
    int shown = -1;
    // A data set waiting for its rows meanwhile answers to the same panel: its "Anuluj" and
    // closing the window stop the statement.
    const platform::TStatementWaitScope waits([this](qint64 elapsedMs) {
        FProgress->ShowStatementWait(elapsedMs);
        return !ProcessPendingEvents() || FClosed || FProgress->Cancelled();
    });
    // The lambda captures locals by reference; OnProgress is reset to nullptr right after Run, so
    // it does not outlive them.
    generator.OnProgress = [&](const TQRGenerationProgress& progress) {
        FProgress->ShowGeneration(progress);
        if (progress.pages != shown) {
            shown = progress.pages;
            Refresh();
        }
        // The window answers the user between chunks of work; a close or cancel stops the run,
        // and so does the program being asked to end.
        if (!ProcessPendingEvents() || FClosed || FProgress->Cancelled())
            generator.Cancel();
    };
    generator.Run();
    generator.OnProgress = nullptr;
    // Makes the page label show "(przerwano)" after a cancelled run.
    FInterrupted = generator.Cancelled();
    if (FView->isVisible())
        FView->update();
    // Warnings are shown only if the window is still open. FGenerating is cleared and the window
    // refreshed first, so the finished state shows behind the message; the Done guard repeats this
    // without harm.
    if (!FClosed && !FReport->Warnings().isEmpty()) {
        // Said once the window shows the run ended.
        FGenerating = false;
        FProgress->hide();
        Refresh();
        ShowError(FReport->Warnings().join(QLatin1Char('\n')));
    }
    return !FClosed;
}

// Every close that passes through done, whether accept, reject or the window's close box, sets
// FClosed; the generation callbacks check it.
void TQRPreviewWindow::done(int result)
{
    FClosed = true;
    QDialog::done(result);
}

namespace {

// Hands the question to platform::ask together with a lambda that shows a warning box with the
// message as plain text and answers 1.
void ShowWarning(QWidget* parent, const QString& message)
{
    platform::Question q;
    q.kind = QStringLiteral("message");
    q.title = QStringLiteral("TOLVIDAR RAPORT");
    q.text = message;
    platform::ask(q, [&] {
        QMessageBox box(QMessageBox::Warning, q.title, QString(), QMessageBox::Ok, parent);
        platform::setPlainText(box, message);
        box.exec();
        return platform::Answer{1, {}, {}};
    });
}

} // namespace

void TQRPreviewWindow::ShowError(const QString& message)
{
    ShowWarning(this, message);
}

// An EQRError from printing is shown to the user and reported as false.
bool TQRPreviewWindow::Print()
{
    try {
        return PrintWithDialog(*FReport, this);
    } catch (const EQRError& e) {
        ShowError(e.Message());
        return false;
    }
}

// A type of 2 selects CSV and 3 selects HTML; any other value, including the initial 1, writes
// PDF.
bool TQRPreviewWindow::Export()
{
    // The format is the type chosen in the dialog; the name carries its extension.
    int type = 1;
    const QString file = platform::getSaveFileName(this, QStringLiteral("Eksport raportu"), QString(),
                                                   QStringLiteral("PDF (*.pdf);;CSV (*.csv);;HTML (*.html *.htm)"),
                                                   &type);
    if (file.isEmpty())
        return false;
    // Only warnings added during this export are shown: with 2 warnings before and 3 after, mid(2)
    // yields just the third.
    const qsizetype told = FReport->Warnings().size();
    try {
        if (type == 2)
            ExportToCsv(*FReport, file);
        else if (type == 3)
            ExportToHtml(*FReport, file);
        else
            ExportToPdf(*FReport, file);
    } catch (const EQRError& e) {
        ShowError(e.Message());
        return false;
    }
    // What the export met (a damaged font) and generation did not tell.
    const QStringList met = FReport->Warnings().mid(told);
    if (!met.isEmpty())
        ShowError(met.join(QLatin1Char('\n')));
    return true;
}

// The status row takes space only when it has text.
void TQRPreviewWindow::SetStatusText(const QString& text)
{
    FStatus->setText(text);
    FStatus->setVisible(!text.isEmpty());
}

QString TQRPreviewWindow::StatusText() const
{
    return FStatus->text();
}

// Collects the data sets that are inactive and were left closed, and words the message in the
// singular or plural; the names A and B give "A, B".
QString LeftClosedText(const TQuickRep& report)
{
    QStringList names;
    for (const TDataSet* ds : report.DataSets())
        if (!ds->Active() && ds->LeftClosed())
            names << ds->Name();
    if (names.isEmpty())
        return {};
    return (names.size() == 1 ? QStringLiteral("Bez wierszy źródła danych %1: nie zostało otwarte (odpowiedź NIE).")
                              : QStringLiteral("Bez wierszy źródeł danych %1: nie zostały otwarte (odpowiedź NIE)."))
        .arg(names.join(QStringLiteral(", ")));
}

// Returns false only when the generator does not start. When the window was closed during
// generation, it is not shown again, yet the function still returns true.
bool PreviewReport(TQuickRep& report, QWidget* parent)
{
    TQRGenerator generator(report);
    std::unique_ptr<TQRPreparedReport> prepared = generator.Start();
    if (!prepared)
        return false;
    TQRPreviewWindow window(std::move(prepared), parent);
    if (window.Generate(generator)) {
        window.SetStatusText(LeftClosedText(report));
        window.exec();
    }
    return true;
}

// The progress window appears only once the run has taken more than 300 ms, or as soon as a
// statement has to wait for its rows. Returns false when the run was cancelled; otherwise warnings
// are shown before the print dialog.
bool PrintReport(TQuickRep& report, QWidget* parent)
{
    TQRGenerator generator(report);
    const std::unique_ptr<TQRPreparedReport> prepared = generator.Start();
    if (!prepared)
        return false;
    // The progress window comes up when the run takes longer than a moment.
    TQRProgressWindow progress(parent);
    QElapsedTimer running;
    running.start();
    const platform::TStatementWaitScope waits([&progress](qint64 elapsedMs) {
        progress.Panel()->ShowStatementWait(elapsedMs);
        progress.show();
        return !ProcessPendingEvents() || progress.Panel()->Cancelled();
    });
    generator.OnProgress = [&](const TQRGenerationProgress& state) {
        progress.Panel()->ShowGeneration(state);
        if (!progress.isVisible() && running.elapsed() > 300)
            progress.show();
        // Events are processed only while the progress window is visible, so before then a cancel
        // can come only from the panel's own state.
        if ((progress.isVisible() && !ProcessPendingEvents()) || progress.Panel()->Cancelled())
            generator.Cancel();
    };
    generator.Run();
    progress.hide();
    if (generator.Cancelled())
        return false;
    if (!prepared->Warnings().isEmpty())
        ShowWarning(parent, prepared->Warnings().join(QLatin1Char('\n')));
    return PrintWithDialog(*prepared, parent);
}
