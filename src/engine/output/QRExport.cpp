#include "engine/output/QRExport.h"
#include "platform/SystemReason.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRError.h"
#include "engine/output/QROutputThread.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/pdf/QRPdfDocument.h"
#include "engine/output/pdf/QRPdfPageWriter.h"
#include "engine/text/QRRichDocument.h"
#include "engine/text/QRRichResources.h"
#include "engine/model/QRTypes.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include <QBuffer>
#include <QImage>
#include <QtMath>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <sched.h>
#include <optional>
#include <cstring>
#include <system_error>

namespace {

constexpr double kMMPerPixel = 25.4 / 96.0;

// The export's file, written beside the target and put in its place when complete; every
// failure is an EQRError naming the file and the system's reason.
class ExportFile {
public:
    explicit ExportFile(const QString& fileName)
    {
        try {
            m_file.emplace(fileName);
        } catch (const platform::FileWriteError& e) {
            throw EQRError(e.message());
        }
    }
    QIODevice& device() { return m_file->device(); }
    void fail(const QString& reason) { m_file->fail(reason); }
    QString Name() const { return m_file->fileName(); }
    // Throws at once when a write has failed already.
    void check() const
    {
        if (!m_file->failure().isEmpty())
            throw EQRError(platform::FileWriteError(m_file->fileName(), m_file->failure()).message());
    }
    // Bytes kept beside the file (see platform::ScratchFile).
    std::unique_ptr<platform::ScratchFile> scratch() const
    {
        try {
            return std::make_unique<platform::ScratchFile>(*m_file);
        } catch (const platform::FileWriteError& e) {
            throw EQRError(e.message());
        }
    }
    void commit()
    {
        try {
            m_file->commit();
        } catch (const platform::FileWriteError& e) {
            throw EQRError(e.message());
        }
    }

private:
    std::optional<platform::AtomicFile> m_file;
};

QPageSize PageSizeOf(const TQRPreparedReport& report)
{
    return QPageSize(report.PageSize() * kMMPerPixel, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

namespace {

// Gathers the PDF writer's many small writes into large blocks for the file.
class WriteBuffer : public QIODevice {
public:
    explicit WriteBuffer(QIODevice& target) : FTarget(target) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // False when the file did not take the bytes (the file then knows why).
    bool Flush()
    {
        const bool written = FData.isEmpty() || FTarget.write(FData) == FData.size();
        FData.clear();
        return written;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        FData.append(data, size);
        if (FData.size() >= (1 << 18) && !Flush())
            return -1;
        return size;
    }

private:
    QIODevice& FTarget;
    QByteArray FData;
};

const QString kPdfNotMade = QStringLiteral("nie udało się utworzyć dokumentu PDF");

// How many threads draw a PDF, unless the caller asks for a number: one, and more (up to one for
// each core this process may run on that `others` threads, such as generation, leave, at most
// four) only while finished pages wait for writers that draw without pause, and only those that
// then pay for themselves (TQROutputThread). Where one writer keeps up with generation, or the
// cores are shared, more would only cost processor time.
TQRWorkers PdfWorkers(int asked, int others)
{
    if (asked > 0)
        return {asked, asked};
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                      : int(std::thread::hardware_concurrency());
    return {1, std::clamp(count - others, 1, 4)};
}

// Bytes kept beside the export's file until they are joined into it; a failure names the file.
class ExportPart {
public:
    explicit ExportPart(const ExportFile& file) : m_file(file.scratch()) { m_buffer.emplace(m_file->device()); }
    // Where the bytes go.
    QIODevice& writing() { return *m_buffer; }
    // Writes what waits and gives the bytes for reading back; throws when a write failed.
    QIODevice& reading()
    {
        m_buffer->Flush();
        check();
        return m_file->device();
    }
    // Bytes read for the last time.
    std::function<void(qint64, qint64)> releasing()
    {
        return [file = m_file.get()](qint64 offset, qint64 length) { file->release(offset, length); };
    }
    void check() const
    {
        if (!m_file->failure().isEmpty())
            throw EQRError(platform::FileWriteError(m_file->target(), m_file->failure()).message());
    }

private:
    std::unique_ptr<platform::ScratchFile> m_file;
    std::optional<WriteBuffer> m_buffer;
};

// Draws the report's pages as PDF on `workers` threads while `run` goes on (generation, or
// nothing for a finished report): each thread writes its pages' contents into a part of its own
// beside the file, what Qt draws goes into one more part, and the document is made of the parts.
void WritePdf(const TQRPreparedReport& report, ExportFile& file, TQRWorkers workers,
              const std::function<void(TQROutputThread&)>& run)
{
    struct Worker {
        std::unique_ptr<ExportPart> content;
        std::unique_ptr<TQRPdfPageWriter> writer;
    };
    // Made by Qt's thread when it draws its first page; it outlives that thread.
    std::unique_ptr<ExportPart> qtPart;
    TQRPdfShared shared(report, [&]() -> QIODevice& {
        qtPart = std::make_unique<ExportPart>(file);
        return qtPart->writing();
    });
    std::vector<Worker> threads(static_cast<size_t>(std::max(workers.start, workers.most)));
    TQROutputThread output(
        report,
        [&](TQRPageFeed& feed) {
            Worker& w = threads[size_t(feed.Worker())];
            w.content = std::make_unique<ExportPart>(file);
            w.writer = std::make_unique<TQRPdfPageWriter>(report, shared, feed.Worker(), w.content->writing());
            TQRPreparedPage page;
            int index = 0;
            while (feed.Next(page, index)) {
                w.writer->Draw(page, index);
                w.content->check();
            }
        },
        workers);
    run(output);
    output.Finish();
    if (!shared.qt.Finish())
        throw EQRError(platform::FileWriteError(file.Name(), kPdfNotMade).message());
    // Every thread's part, in the threads' order (pictures name their part by it).
    std::vector<TQRPdfPart> parts;
    int pages = 0;
    for (Worker& w : threads) {
        if (!w.content)
            break; // no more threads joined
        if (!w.writer)
            throw EQRError(platform::FileWriteError(file.Name(), kPdfNotMade).message());
        parts.push_back({w.writer.get(), &w.content->reading(), w.content->releasing()});
        pages += int(w.writer->Pages().size());
    }
    WriteBuffer buffer(file.device());
    TQRPdfPart qt;
    if (qtPart)
        qt = {nullptr, &qtPart->reading(), qtPart->releasing()};
    if (WritePdfDocument(report, shared, parts, qt, pages, buffer, file.Name()))
        buffer.Flush();
    file.check();
}

// WritePdf, with a lack of memory or of threads told like any other failure of the file.
void WritePdfOrFail(const TQRPreparedReport& report, ExportFile& file, TQRWorkers workers,
                    const std::function<void(TQROutputThread&)>& run)
{
    const auto failed = [&](int error) {
        return EQRError(platform::FileWriteError(file.Name(), platform::SystemReason(error)).message());
    };
    try {
        WritePdf(report, file, workers, run);
    } catch (const std::bad_alloc&) {
        throw failed(ENOMEM);
    } catch (const std::system_error& e) {
        throw failed(e.code().value());
    }
}

} // namespace

void ExportToPdf(const TQRPreparedReport& report, const QString& fileName, int workers)
{
    ExportFile file(fileName);
    WritePdfOrFail(report, file, PdfWorkers(workers, 0), [](TQROutputThread&) {});
    file.commit();
}

bool GenerateToPdf(TQRGenerator& generator, const QString& fileName, int workers)
{
    const std::unique_ptr<TQRPreparedReport> prepared = generator.Start();
    if (!prepared)
        return false;
    ExportFile file(fileName);
    // Generation keeps up to 32 pages ahead of the output and hands them over in memory.
    prepared->StartHandOver(32);
    const auto callerProgress = generator.OnProgress;
    struct Restore {
        TQRGenerator& generator;
        const std::function<void(const TQRGenerationProgress&)>& progress;
        ~Restore() { generator.OnProgress = progress; }
    } restore{generator, callerProgress};
    WritePdfOrFail(*prepared, file, PdfWorkers(workers, 1), [&](TQROutputThread& output) {
        // A failed output stops generation at its next page.
        generator.OnProgress = [&](const TQRGenerationProgress& progress) {
            if (callerProgress)
                callerProgress(progress);
            if (output.Failed())
                generator.Cancel();
        };
        generator.Run();
        if (generator.Cancelled() && !output.Failed()) {
            output.Cancel();
            throw EQRCancelled();
        }
    });
    file.commit();
    return true;
}

namespace {

// What an export writes of a text: a value whole, never the lines drawn of it.
bool Exported(const TQRPageItem& item)
{
    switch (item.kind) {
    case TQRPageItem::Text: return !(item.flags & TQRPageItem::InValue);
    case TQRPageItem::Value:
    case TQRPageItem::Rich: return true;
    default: return false;
    }
}

// The texts of each band print, left to right.
template <class Fn>
void ForEachBandRow(const TQRPreparedReport& report, Fn fn)
{
    bool columnHeaderDone = false;
    for (int p = 0; p < report.PageCount(); ++p) {
        const TQRPreparedPage page = report.Page(p);
        std::vector<std::vector<const TQRPageItem*>> rows(page.bands.size());
        // Band prints that go on with a value written whole where it began.
        std::vector<bool> goingOn(page.bands.size());
        for (const TQRPageItem& item : page.items) {
            if (item.band >= rows.size())
                continue;
            if (Exported(item))
                rows[item.band].push_back(&item);
            else if (item.kind == TQRPageItem::Text)
                goingOn[item.band] = true;
        }
        for (size_t b = 0; b < page.bands.size(); ++b) {
            const int type = page.bands[b].type;
            if (type == QR::rbPageHeader || type == QR::rbPageFooter || (rows[b].empty() && goingOn[b]))
                continue;
            if (type == QR::rbColumnHeader) {
                if (columnHeaderDone)
                    continue;
                columnHeaderDone = true;
            }
            auto& row = rows[b];
            std::stable_sort(row.begin(), row.end(), [](const TQRPageItem* a, const TQRPageItem* c) {
                return a->y < c->y - 0.5f || (std::abs(a->y - c->y) <= 0.5f && a->x < c->x);
            });
            QStringList texts;
            for (const TQRPageItem* item : row)
                texts << report.ItemText(*item);
            fn(texts);
        }
    }
}

// What stands between a document's body tags.
QString HtmlBody(const QString& html)
{
    const qsizetype open = html.indexOf(QLatin1String("<body"));
    const qsizetype start = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    return start < 0 || end < start ? html : html.mid(start + 1, end - start - 1);
}

QString CsvField(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void ExportToCsv(const TQRPreparedReport& report, const QString& fileName, QChar separator)
{
    ExportFile file(fileName);
    QTextStream out(&file.device());
    out.setEncoding(QStringConverter::Utf8);
    ForEachBandRow(report, [&](const QStringList& texts) {
        QStringList fields;
        for (const QString& t : texts)
            fields << CsvField(t, separator);
        out << fields.join(separator) << "\r\n";
    });
    out.flush();
    file.commit();
}

void ExportToHtml(const TQRPreparedReport& report, const QString& fileName)
{
    ExportFile file(fileName);
    QTextStream out(&file.device());
    out.setEncoding(QStringConverter::Utf8);
    const auto px = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral("px"); };
    const QSizeF size = report.PageSize();
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << report.DocumentTitle().toHtmlEscaped()
        << "</title>\n<style>.page{position:relative;background:#fff;margin:10px auto;border:1px solid #999;"
        << "overflow:hidden;width:" << px(size.width()) << ";height:" << px(size.height())
        << "}.page>*{position:absolute;margin:0;white-space:pre}</style></head>\n<body style=\"background:#ddd\">\n";
    for (int p = 0; p < report.PageCount(); ++p) {
        const TQRPreparedPage page = report.Page(p);
        out << "<div class=\"page\">\n";
        for (const TQRPageItem& item : page.items) {
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(px(item.x), px(item.y), px(std::abs(item.w)), px(std::abs(item.h)));
            switch (item.kind) {
            case TQRPageItem::Text:
            case TQRPageItem::Value: {
                if (!Exported(item))
                    break;
                const TQRFontSpec& f = report.Font(item.font);
                const QString align = (item.flags & TQRPageItem::AlignRight)    ? QStringLiteral("right")
                                      : (item.flags & TQRPageItem::AlignCenter) ? QStringLiteral("center")
                                                                                : QStringLiteral("left");
                out << "<span style=\"" << box << "font-family:'" << f.family.toHtmlEscaped()
                    << "';font-size:" << f.pointSize << "pt;" << (f.bold ? "font-weight:bold;" : "")
                    << (f.italic ? "font-style:italic;" : "") << "text-align:" << align
                    << ";color:" << QColor::fromRgb(item.color).name()
                    << (item.kind == TQRPageItem::Value ? ";white-space:pre-wrap;overflow-wrap:anywhere" : "") << "\">"
                    << report.ItemText(item).toHtmlEscaped() << "</span>\n";
                break;
            }
            case TQRPageItem::Line: {
                const bool vertical = std::abs(item.w) < std::abs(item.h);
                const QString edge = vertical ? QStringLiteral("border-left") : QStringLiteral("border-top");
                out << "<div style=\"left:" << px(std::min(item.x, item.x + item.w))
                    << ";top:" << px(std::min(item.y, item.y + item.h))
                    << ";width:" << px(vertical ? 0 : std::abs(item.w))
                    << ";height:" << px(vertical ? std::abs(item.h) : 0) << ";" << edge << ":"
                    << px(std::max(1.0f, item.penWidth)) << " solid " << QColor::fromRgb(item.color).name()
                    << "\"></div>\n";
                break;
            }
            case TQRPageItem::Rect:
                out << "<div style=\"" << box << "box-sizing:border-box;"
                    << (item.penWidth > 0 ? QStringLiteral("border:%1 solid %2;")
                                                .arg(px(item.penWidth), QColor::fromRgb(item.color).name())
                                          : QString())
                    << (qAlpha(item.fill) ? QStringLiteral("background:%1;").arg(QColor::fromRgb(item.fill).name())
                                          : QString())
                    << ((item.flags & TQRPageItem::Ellipse) ? "border-radius:50%;" : "") << "\"></div>\n";
                break;
            case TQRPageItem::Picture: {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                const QImage image = report.Picture(item.text);
                (item.sw > 0 && item.sh > 0 ? image.copy(item.SourceRect().toAlignedRect()) : image)
                    .save(&buffer, "PNG");
                out << "<img style=\"" << box << "\" src=\"data:image/png;base64," << png.toBase64() << "\">\n";
                break;
            }
            case TQRPageItem::Drawing: {
                // A chart as a picture at twice its size, sharp on screens that zoom.
                QImage image(QSize(qCeil(item.w * 2), qCeil(item.h * 2)), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter painter(&image);
                    DrawRecordedPicture(painter, report.PictureData(item.text), QPointF(0, 0), 2);
                }
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                out << "<img style=\"" << box << "\" src=\"data:image/png;base64," << png.toBase64() << "\">\n";
                break;
            }
            case TQRPageItem::Rich: {
                const std::unique_ptr<QTextDocument> doc(RichDocument(report.RichSpecOf(item))->clone());
                DropOutsideAddresses(*doc);
                out << "<div style=\"" << box
                    << "overflow:hidden;white-space:normal;color:" << QColor::fromRgb(item.color).name() << "\">"
                    << HtmlBody(doc->toHtml()) << "</div>\n";
                break;
            }
            }
        }
        out << "</div>\n";
    }
    out << "</body></html>\n";
    out.flush();
    file.commit();
}

void PrintPages(const TQRPreparedReport& report, QPrinter& printer, int fromPage, int toPage)
{
    printer.setFullPage(true);
    printer.setPageSize(PageSizeOf(report));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(report.DocumentTitle());
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? std::min(toPage, report.PageCount()) : report.PageCount();
    QPainter painter;
    if (!painter.begin(&printer))
        throw EQRError(QStringLiteral("Nie można rozpocząć drukowania na drukarce \"%1\"").arg(printer.printerName()));
    TQRPageRenderer renderer(report, painter, printer.resolution() / 96.0);
    for (int p = first; p <= last; ++p) {
        if (p > first)
            printer.newPage();
        renderer.DrawPage(report.Page(p - 1));
    }
    if (!painter.end())
        throw EQRError(printer.outputFileName().isEmpty()
                           ? QStringLiteral("Drukowanie na drukarce \"%1\" nie powiodło się").arg(printer.printerName())
                           : QStringLiteral("Nie można zapisać pliku %1").arg(printer.outputFileName()));
}

bool PrintWithDialog(const TQRPreparedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, report.PageCount());
    platform::Question question;
    question.kind = QStringLiteral("print");
    question.title = QStringLiteral("Drukowanie");
    question.details.insert(QStringLiteral("pages"), report.PageCount());
    const platform::Answer answer = platform::ask(question, [&] {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, report.PageCount());
        platform::Answer a;
        a.result = dialog.exec() == QDialog::Accepted ? 1 : 0;
        return a;
    });
    if (!answer.accepted())
        return false;
    int from = printer.fromPage(), to = printer.toPage();
    if (answer.values.contains(QStringLiteral("from")))
        from = answer.values.value(QStringLiteral("from")).toInt();
    if (answer.values.contains(QStringLiteral("to")))
        to = answer.values.value(QStringLiteral("to")).toInt();
    QString target = answer.text;
    if (target.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat)
        target = printer.outputFileName();
    if (target.isEmpty()) {
        PrintPages(report, printer, from, to);
        return true;
    }
    // Printed to a file: made in a temporary file, then put in place like an export.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tolvidar-XXXXXX.pdf"));
    if (!temp.open())
        throw EQRError(
            QStringLiteral("Nie można utworzyć pliku tymczasowego w %1: %2")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), platform::SystemReason(temp.errorString())));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp.fileName());
    PrintPages(report, printer, from, to);
    ExportFile file(target);
    while (!temp.atEnd()) {
        const QByteArray chunk = temp.read(1 << 20);
        if (chunk.isEmpty() || file.device().write(chunk) != chunk.size())
            break;
    }
    if (!temp.atEnd())
        file.fail(platform::SystemReason(temp.errorString()));
    file.commit();
    return true;
}
