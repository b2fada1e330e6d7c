#include "engine/output/QRPreview.h"
#include "engine/model/QRError.h"
#include "engine/output/QRExport.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include "platform/Dialogs.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

// The page drawn at the window's zoom.
class TQRPreviewPage : public QWidget {
public:
    TQRPreviewPage(const TQRPreparedReport& report, QWidget* parent) : QWidget(parent), FReport(report) {}
    void Show(int pageIndex, double scale)
    {
        FIndex = pageIndex;
        FScale = scale;
        setFixedSize((FReport.PageSize() * scale).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (FIndex < 0 || FIndex >= FReport.PageCount())
            return;
        try {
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

QToolButton* Button(QWidget* parent, QHBoxLayout* layout, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}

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
    FFirst = Button(bar, barLayout, QStringLiteral("|<"), QStringLiteral("Pierwsza strona"));
    FPrior = Button(bar, barLayout, QStringLiteral("<"), QStringLiteral("Poprzednia strona"));
    FPageLabel = new QLabel(bar);
    barLayout->addWidget(FPageLabel);
    FNext = Button(bar, barLayout, QStringLiteral(">"), QStringLiteral("Następna strona"));
    FLast = Button(bar, barLayout, QStringLiteral(">|"), QStringLiteral("Ostatnia strona"));
    barLayout->addSpacing(16);
    QToolButton* zoomOut = Button(bar, barLayout, QStringLiteral("-"), QStringLiteral("Pomniejsz"));
    FZoomLabel = new QLabel(bar);
    barLayout->addWidget(FZoomLabel);
    QToolButton* zoomIn = Button(bar, barLayout, QStringLiteral("+"), QStringLiteral("Powiększ"));
    QToolButton* whole = Button(bar, barLayout, QStringLiteral("Cała strona"), QStringLiteral("Cała strona w oknie"));
    QToolButton* width = Button(bar, barLayout, QStringLiteral("Szerokość"), QStringLiteral("Szerokość strony"));
    QToolButton* full = Button(bar, barLayout, QStringLiteral("100 %"), QStringLiteral("Rzeczywisty rozmiar"));
    barLayout->addSpacing(16);
    QToolButton* print = Button(bar, barLayout, QStringLiteral("Drukuj"), QStringLiteral("Drukuj raport"));
    QToolButton* save = Button(bar, barLayout, QStringLiteral("Eksportuj"),
                               QStringLiteral("Zapisz raport do pliku PDF, CSV lub HTML"));
    barLayout->addStretch();
    QToolButton* close = Button(bar, barLayout, QStringLiteral("Zamknij"), QStringLiteral("Zamknij podgląd"));
    layout->addWidget(bar);

    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FView = new TQRPreviewPage(*FReport, FScroll);
    FScroll->setWidget(FView);
    layout->addWidget(FScroll, 1);

    connect(FFirst, &QToolButton::clicked, this, [this] { FirstPage(); });
    connect(FPrior, &QToolButton::clicked, this, [this] { PriorPage(); });
    connect(FNext, &QToolButton::clicked, this, [this] { NextPage(); });
    connect(FLast, &QToolButton::clicked, this, [this] { LastPage(); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(whole, &QToolButton::clicked, this, [this] { FitPage(); });
    connect(width, &QToolButton::clicked, this, [this] { FitWidth(); });
    connect(full, &QToolButton::clicked, this, [this] { SetZoom(100); });
    connect(print, &QToolButton::clicked, this, [this] { Print(); });
    connect(save, &QToolButton::clicked, this, [this] { Export(); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    Refresh();
}

TQRPreviewWindow::~TQRPreviewWindow() = default;

int TQRPreviewWindow::PageCount() const
{
    return FReport->PageCount();
}

void TQRPreviewWindow::SetCurrentPage(int page)
{
    FPage = std::clamp(page, 1, std::max(1, PageCount()));
    Refresh();
}

void TQRPreviewWindow::SetZoom(int percent)
{
    FZoom = std::clamp(percent, 10, 400);
    Refresh();
}

void TQRPreviewWindow::ZoomIn()
{
    for (int step : kZoomSteps)
        if (step > FZoom) {
            SetZoom(step);
            return;
        }
}

void TQRPreviewWindow::ZoomOut()
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < FZoom) {
            SetZoom(*it);
            return;
        }
}

void TQRPreviewWindow::FitWidth()
{
    const int available = FScroll->viewport()->width() - 20;
    SetZoom(int(available * 100 / FReport->PageSize().width()));
}

void TQRPreviewWindow::FitPage()
{
    const QSize available = FScroll->viewport()->size() - QSize(20, 20);
    const double zx = available.width() * 100 / FReport->PageSize().width();
    const double zy = available.height() * 100 / FReport->PageSize().height();
    SetZoom(int(std::min(zx, zy)));
}

QString TQRPreviewWindow::PageText() const
{
    return QStringLiteral("Strona %1 z %2").arg(PageCount() == 0 ? 0 : FPage).arg(PageCount());
}

void TQRPreviewWindow::Refresh()
{
    FView->Show(PageCount() == 0 ? -1 : FPage - 1, FZoom / 100.0);
    FPageLabel->setText(PageText());
    FZoomLabel->setText(QStringLiteral("%1 %").arg(FZoom));
    FFirst->setEnabled(FPage > 1);
    FPrior->setEnabled(FPage > 1);
    FNext->setEnabled(FPage < PageCount());
    FLast->setEnabled(FPage < PageCount());
}

void TQRPreviewWindow::ShowError(const QString& message)
{
    platform::Question q;
    q.kind = QStringLiteral("message");
    q.title = QStringLiteral("TOLVIDAR RAPORT");
    q.text = message;
    platform::ask(q, [&] {
        QMessageBox::warning(this, q.title, message);
        return platform::Answer{1, {}, {}};
    });
}

bool TQRPreviewWindow::Print()
{
    try {
        return PrintWithDialog(*FReport, this);
    } catch (const EQRError& e) {
        ShowError(e.Message());
        return false;
    }
}

bool TQRPreviewWindow::Export()
{
    const QString file = platform::getSaveFileName(this, QStringLiteral("Eksport raportu"), QString(),
                                                   QStringLiteral("PDF (*.pdf);;CSV (*.csv);;HTML (*.html *.htm)"));
    if (file.isEmpty())
        return false;
    const QString ext = QFileInfo(file).suffix().toLower();
    try {
        if (ext == QLatin1String("csv"))
            ExportToCsv(*FReport, file);
        else if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
            ExportToHtml(*FReport, file);
        else
            ExportToPdf(*FReport, file);
    } catch (const EQRError& e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

bool PreviewReport(TQuickRep& report, QWidget* parent)
{
    std::unique_ptr<TQRPreparedReport> prepared = PrepareReport(report);
    if (!prepared)
        return false;
    TQRPreviewWindow window(std::move(prepared), parent);
    window.exec();
    return true;
}

bool PrintReport(TQuickRep& report, QWidget* parent)
{
    const std::unique_ptr<TQRPreparedReport> prepared = PrepareReport(report);
    return prepared && PrintWithDialog(*prepared, parent);
}
