/*
 * Helpers for engine tests: they fill an SQLite file through Qt SQL, build a TQuickRep in code
 * with components that the report owns, watch a modal preview from a timer, and turn output into
 * pictures or text that tests can check. A page can be drawn directly with TQRPageRenderer, or
 * exported to PDF and rasterised with pdftoppm, so the two paths can be compared pixel by pixel.
 * pdftotext and pdfinfo read an exported PDF back. CountPixels, PixelBox and IsInk inspect the
 * resulting images.
 */
#include "ReportFixture.h"
#include "engine/output/QRExport.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreview.h"
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <stdexcept>

namespace enginetest {

void ExecSql(const QString& file, const QStringList& statements)
{
    // The inner scope ends the QSqlDatabase and QSqlQuery objects before removeDatabase, because
    // Qt warns when a connection is removed while it is still in use.
    const QString name = QStringLiteral("enginetest-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        // All statements run in one transaction and are committed together at the end.
        db.transaction();
        for (const QString& s : statements)
            if (!q.exec(s))
                throw std::runtime_error((s + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString OdbcString(const QString& file)
{
    return QStringLiteral("Driver=SQLite3;Database=") + file;
}

ReportBuilder::ReportBuilder() : FReport(std::make_unique<TQuickRep>())
{
    FReport->SetName(QStringLiteral("Raport"));
}

TQRBand* ReportBuilder::Band(const QString& name, QR::TQRBandType type, int height)
{
    // Bands hang on the report itself, while Label, DBText and Expr hang on a band.
    auto* band = Add<TQRBand>(name, FReport.get());
    band->SetBandType(type);
    band->SetHeight(height);
    return band;
}

TQRLabel* ReportBuilder::Label(TQRCustomBand* band, const QString& name, const QString& caption, int left, int top)
{
    auto* label = Add<TQRLabel>(name, band);
    label->SetCaption(caption);
    // Each control made here gets a fixed 100×17 box at the given position.
    label->SetBounds(left, top, 100, 17);
    return label;
}

TQRDBText* ReportBuilder::DBText(TQRCustomBand* band, const QString& name, TDataSet* ds, const QString& field, int left,
                                 int top)
{
    auto* text = Add<TQRDBText>(name, band);
    text->SetDataSet(ds);
    text->SetDataField(field);
    text->SetBounds(left, top, 100, 17);
    return text;
}

TQRExpr* ReportBuilder::Expr(TQRCustomBand* band, const QString& name, const QString& expression, int left, int top)
{
    auto* expr = Add<TQRExpr>(name, band);
    expr->SetExpression(expression);
    expr->SetBounds(left, top, 100, 17);
    return expr;
}

TQRSysData* ReportBuilder::SysData(TQRCustomBand* band, const QString& name, QR::TQRSysDataType data,
                                   const QString& text, int left)
{
    auto* sys = Add<TQRSysData>(name, band);
    sys->SetData(data);
    sys->SetText(text);
    // SysData is always placed 2 pixels below the band top; only its left edge is chosen.
    sys->SetBounds(left, 2, 100, 17);
    return sys;
}

TADOQuery* ReportBuilder::Query(const QString& name, const QString& db, const QString& sql)
{
    // Inserting the query into the report ties its lifetime to FReport, like the components made
    // by Add, but it gets no parent component.
    auto* q = new TADOQuery;
    FReport->InsertComponent(q);
    q->SetName(name);
    // db is the SQLite file path, reached through the ODBC string from OdbcString.
    q->SetConnectionString(OdbcString(db));
    q->SetSQLText(sql);
    return q;
}

std::unique_ptr<QTimer> WhilePreviewUp(std::function<bool(TQRPreviewWindow&)> step)
{
    auto timer = std::make_unique<QTimer>();
    // An interval of 0 fires each time the event loop runs, including inside the preview's modal
    // loop.
    timer->setInterval(0);
    QTimer* t = timer.get();
    // seen becomes true once step has run and asked for more. The timer stops when step returns
    // true, or when no modal preview is active after one has been seen. Before any preview
    // appears, it keeps polling.
    QObject::connect(t, &QTimer::timeout, [t, step, seen = false]() mutable {
        auto* window = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        if (window && !step(*window)) {
            seen = true;
            return;
        }
        if (window || seen)
            t->stop();
    });
    timer->start();
    return timer;
}

QImage RenderWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    // A magenta background makes any pixel the widget leaves unpainted stand out.
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

QImage RenderPage(const TQRPreparedReport& report, int index, double scale)
{
    // The page size is scaled before it is rounded to whole pixels.
    QImage image((report.PageSize() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TQRPageRenderer(report, painter, scale).DrawPage(report.Page(index));
    return image;
}

QImage RenderPdfPage(const TQRPreparedReport& report, int index)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("strona.pdf"));
    ExportToPdf(report, pdf, 1);
    // pdftoppm counts pages from 1; -f and -l set to the same page render only that page, and
    // -singlefile names the output strona.png with no page-number suffix.
    const QString page = QString::number(index + 1);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("strona"))});
    // -1 waits with no timeout, however long pdftoppm takes.
    p.waitForFinished(-1);
    // If pdftoppm produced no file, the result is a null image.
    return QImage(dir.file(QStringLiteral("strona.png"))).convertToFormat(QImage::Format_RGB32);
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    // Clipping the area to the image keeps pixelColor in bounds when the area sticks out.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

QRect PixelBox(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    QRect box;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool IsInk(QColor c)
{
    // A pixel counts as ink only when all three channels are below 160.
    return c.red() < 160 && c.green() < 160 && c.blue() < 160;
}

QString PdfText(const QString& file, int first, int last)
{
    QStringList args = {QStringLiteral("-layout")};
    // With first at 0 no page range is passed, so pdftotext reads every page; "-" sends the text
    // to standard output.
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // waitForFinished without an argument gives up after Qt's default 30 seconds.
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfInfo(const QString& file)
{
    QProcess p;
    // Merging the channels keeps pdfinfo's complaints on standard error in the returned text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished();
    return QString::fromUtf8(p.readAll());
}

} // namespace enginetest
