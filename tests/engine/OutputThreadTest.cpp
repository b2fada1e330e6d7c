// Pages drawn on a second thread while generation goes on.
#include "ChartFixture.h"
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRError.h"
#include "engine/output/QRExport.h"
#include "engine/output/QROutputThread.h"
#include "engine/output/QRPreparedReport.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <numeric>
#include <thread>

using namespace enginetest;

namespace {

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A PDF without what differs from one writing to the next: its date and document id.
QByteArray Comparable(QByteArray pdf)
{
    static const QRegularExpression variable(QStringLiteral("/CreationDate \\([^)]*\\)|/ID \\[[^\\]]*\\]|"
                                                            "<xmp:CreateDate>[^<]*</xmp:CreateDate>|"
                                                            "<xmpMM:DocumentID>[^<]*</xmpMM:DocumentID>|"
                                                            "<xmpMM:InstanceID>[^<]*</xmpMM:InstanceID>|"
                                                            "startxref\\s+\\d+|\\d{10} \\d{5} [nf]"));
    return QString::fromLatin1(pdf).remove(variable).toLatin1();
}

// SQL for a 100 x 100 picture of noise, a new one each time: a BMP header and random pixels,
// which a PDF cannot squeeze.
QString NoiseBmpSql()
{
    QByteArray header("BM");
    const auto u32 = [&](quint32 v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    u32(54 + 30000);
    u32(0);
    u32(54);
    u32(40);
    u32(100);
    u32(100);
    u16(1);
    u16(24);
    u32(0);
    u32(30000);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    return QStringLiteral("CAST(X'%1' || randomblob(30000) AS BLOB)").arg(QString::fromLatin1(header.toHex()));
}

class OutputThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dir.file(QStringLiteral("rows.db"));
        ExecSql(db, {"CREATE TABLE T (ID INTEGER, NAME TEXT)",
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                     "INSERT INTO T SELECT i, 'Pozycja zażółć ' || i FROM c"});
        q = b.Query("q", db, "SELECT ID, NAME FROM T ORDER BY ID");
        b.Report().SetDataSet(q);
        TQRBand* header = b.Band("Header", QR::rbPageHeader, 20);
        b.SysData(header, "Page", QR::qrsPageNumber, "Strona ", 0);
        TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
        b.DBText(detail, "Id", q, "ID", 0);
        b.DBText(detail, "Name", q, "NAME", 100);
    }

    testsupport::TempDir dir;
    QString db;
    ReportBuilder b;
    TADOQuery* q = nullptr;
};

} // namespace

TEST_F(OutputThread, PdfDrawnDuringGenerationIsThePdfDrawnAfterIt)
{
    // The last page shows the page count, which is known only at the end; every page a picture.
    b.SysData(b.Band("Summary", QR::rbSummary, 20), "Total", QR::qrsPageCount, "Stron: ", 0);
    auto* picture = b.Add<TQRImage>("Logo", b.Report().Bands().front());
    picture->SetBounds(300, 0, 16, 16);
    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    picture->Picture()->SetData(png);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_GT(prepared->PageCount(), 20);
    std::map<int, QString> text;
    // One writer, three, and as many as the program chooses.
    for (const int workers : {1, 3, 0}) {
        SCOPED_TRACE(workers);
        const QString serial = dir.file(QStringLiteral("serial%1.pdf").arg(workers));
        ExportToPdf(*prepared, serial, workers);
        const QString overlapped = dir.file(QStringLiteral("overlapped%1.pdf").arg(workers));
        q->Close();
        TQRGenerator generator(b.Report());
        ASSERT_TRUE(GenerateToPdf(generator, overlapped, workers));
        EXPECT_EQ(generator.PagesDone(), prepared->PageCount());
        EXPECT_EQ(Comparable(FileBytes(overlapped)), Comparable(FileBytes(serial)));
        // A reader finds every page, in order, and nothing to complain of.
        const QString info = PdfInfo(overlapped);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(prepared->PageCount()))))
            << info.toStdString();
        EXPECT_FALSE(info.contains(QStringLiteral("rror"))) << info.toStdString();
        text[workers] = PdfText(overlapped);
    }
    EXPECT_TRUE(text[3].contains(QStringLiteral("Pozycja zażółć 3000"))) << text[3].toStdString();
    EXPECT_TRUE(text[3].contains(QStringLiteral("Stron: %1").arg(prepared->PageCount())));
    EXPECT_EQ(text[3], text[1]);
    EXPECT_EQ(text[0], text[1]);
    // No temporary left: the parts went with the join.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

TEST(OutputFeed, PagesComeAsTheyAreFinishedAndThePageCountAtTheEnd)
{
    TQRPreparedReport report;
    report.SetFinished(false);
    std::mutex lock;
    std::vector<int> got;
    const auto seen = [&] {
        std::lock_guard guard(lock);
        return got;
    };
    const auto waitFor = [&](size_t n) {
        // Up to a minute: the output thread may wait long for a core on a busy machine.
        for (int i = 0; i < 30000 && seen().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return seen();
    };
    TQRPreparedPage plain, counted;
    plain.items.resize(1);
    plain.items[0].text = QStringLiteral("zwykła");
    counted.items.resize(1);
    counted.items[0].flags = TQRPageItem::PageCount;
    TQROutputThread output(report, [&](TQRPageFeed& feed) {
        TQRPreparedPage page;
        int index = 0;
        while (feed.Next(page, index)) {
            std::lock_guard guard(lock);
            got.push_back(index);
        }
    });
    report.AddPage(plain);
    EXPECT_EQ(waitFor(1), std::vector<int>({0}));
    report.AddPage(counted);
    report.AddPage(plain);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(seen(), std::vector<int>({0})); // the count is not known yet
    report.SetFinished(true);
    output.Finish();
    EXPECT_EQ(seen(), std::vector<int>({0, 1, 2}));

    // Cancelled while waiting: the feed ends.
    TQRPreparedReport open;
    open.SetFinished(false);
    bool ended = false;
    TQROutputThread waiting(open, [&](TQRPageFeed& feed) {
        TQRPreparedPage page;
        int index = 0;
        ended = !feed.Next(page, index);
    });
    waiting.Cancel();
    waiting.Finish();
    EXPECT_TRUE(ended);
}

TEST(OutputFeed, MoreThreadsJoinOnlyWhilePagesWaitForThem)
{
    TQRPreparedPage plain;
    plain.items.resize(1);
    plain.items[0].text = QStringLiteral("zwykła");
    std::mutex lock;
    std::condition_variable changed;

    // Pages that come one at a time, each once the last is drawn: one thread keeps up.
    TQRPreparedReport paced;
    paced.SetFinished(false);
    int drawn = 0;
    TQROutputThread one(
        paced,
        [&](TQRPageFeed& feed) {
            TQRPreparedPage page;
            int index = 0;
            while (feed.Next(page, index)) {
                std::lock_guard guard(lock);
                ++drawn;
                changed.notify_all();
            }
        },
        TQRWorkers{1, 4});
    for (int i = 0; i < 100; ++i) {
        paced.AddPage(plain);
        std::unique_lock wait(lock);
        ASSERT_TRUE(changed.wait_for(wait, std::chrono::seconds(10), [&] { return drawn == i + 1; }));
    }
    paced.SetFinished(true);
    one.Finish();
    EXPECT_EQ(one.Workers(), 1);

    // A finished report's pages all wait for a thread that draws without pause (each page a
    // millisecond of processor time): another joins; it stays only while it pays for itself, as
    // when two threads drawing at once make each page cost three times as much.
    TQRPreparedReport finished;
    finished.SetFinished(false);
    for (int i = 0; i < 300; ++i)
        finished.AddPage(plain);
    finished.SetFinished(true);
    const auto spin = [](qint64 ns) {
        const auto cpuNs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        for (const qint64 start = cpuNs(); cpuNs() - start < ns;) {
        }
    };
    for (const bool contended : {false, true}) {
        SCOPED_TRACE(contended);
        // A thread joins only while the first gets half a core: on a machine busy with other work
        // a run may keep one thread, so the run is tried again a few times.
        bool asExpected = false;
        for (int attempt = 0; attempt < 5 && !asExpected; ++attempt) {
            std::vector<int> pages;
            std::atomic<int> drawing{0};
            TQROutputThread many(
                finished,
                [&](TQRPageFeed& feed) {
                    TQRPreparedPage page;
                    int index = 0;
                    while (feed.Next(page, index)) {
                        const bool together = ++drawing > 1;
                        spin(contended && together ? 3000000 : 1000000);
                        --drawing;
                        std::lock_guard guard(lock);
                        pages.push_back(index);
                    }
                },
                TQRWorkers{1, 3});
            many.Finish();
            asExpected = contended ? many.Workers() == 2 && many.Left() == 1 : many.Workers() >= 2;
            std::sort(pages.begin(), pages.end());
            std::vector<int> each(300);
            std::iota(each.begin(), each.end(), 0);
            EXPECT_EQ(pages, each);
        }
        EXPECT_TRUE(asExpected) << "in five runs no second thread joined and stayed as it should";
    }
}

TEST(OutputFeed, PicturesAddedDuringOutputAreThereWithTheirPage)
{
    // Every page brings a drawing of its own, stored while the output reads the earlier ones.
    TQRPreparedReport report;
    report.SetFinished(false);
    report.StartHandOver(4);
    std::vector<QByteArray> read;
    TQROutputThread output(report, [&](TQRPageFeed& feed) {
        TQRPreparedPage page;
        int index = 0;
        while (feed.Next(page, index))
            read.push_back(report.PictureData(page.items.at(0).text));
    });
    std::vector<QByteArray> added;
    for (int i = 0; i < 300; ++i) {
        added.push_back(QByteArray("rysunek ") + QByteArray::number(i));
        TQRPreparedPage page;
        page.items.resize(1);
        page.items[0].kind = TQRPageItem::Drawing;
        page.items[0].text = report.AddPicture(added.back());
        report.AddPage(page);
    }
    report.SetFinished(true);
    output.Finish();
    EXPECT_EQ(read, added);
}

TEST_F(OutputThread, CancelStopsGenerationAndLeavesTheFileAsItWas)
{
    const QString pdf = dir.file(QStringLiteral("cennik.pdf"));
    QFile former(pdf);
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write("stary");
    former.close();
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        q->Close();
        TQRGenerator generator(b.Report());
        generator.OnProgress = [&](const TQRGenerationProgress& progress) {
            if (progress.pages >= 3)
                generator.Cancel();
        };
        EXPECT_THROW(GenerateToPdf(generator, pdf, workers), EQRCancelled);
        EXPECT_TRUE(generator.Cancelled());
        EXPECT_LT(generator.PagesDone(), 10);
        EXPECT_EQ(FileBytes(pdf), "stary");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(OutputThreadFailure, AFailedWriteStopsGenerationAndIsReported)
{
    // A picture of its own on every page.
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("obrazy.db"));
    ExecSql(db, {"CREATE TABLE P (ID INTEGER PRIMARY KEY, PIC BLOB)",
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 600) "
                 "INSERT INTO P SELECT i, "
                     + NoiseBmpSql() + " FROM c"});
    ReportBuilder b;
    TADOQuery* q = b.Query("q", db, "SELECT ID, PIC FROM P ORDER BY ID");
    b.Report().SetDataSet(q);
    auto* picture = b.Add<TQRDBImage>("Picture", b.Band("Detail", QR::rbDetail, 300));
    picture->SetBounds(0, 0, 100, 100);
    picture->SetDataSet(q);
    picture->SetDataField(QStringLiteral("PIC"));
    const QString pdf = dir.file(QStringLiteral("obrazy.pdf"));
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        // Run in a process of its own, which tells how the run ended: the message, whether generation
        // was stopped and how many of the report's pages it made.
        const QString result = testsupport::RunWithFileSizeLimit(2 * 1024 * 1024, [&] {
            q->Close();
            TQRGenerator generator(b.Report());
            try {
                GenerateToPdf(generator, pdf, workers);
                return QStringLiteral("written");
            } catch (const EQRError& e) {
                return QStringLiteral("%1|%2|%3")
                    .arg(e.Message(), generator.Cancelled() ? QStringLiteral("stopped") : QStringLiteral("ran on"))
                    .arg(generator.PagesDone());
            }
        });
        const QStringList ended = result.split(u'|');
        ASSERT_EQ(ended.size(), 3) << result.toStdString();
        EXPECT_EQ(ended[0], "Nie można zapisać pliku " + pdf + ": " + QStringLiteral("Plik jest za duży"));
        // The failed part takes no more pages and generation is held a fixed number of pages ahead
        // of the output, whatever the machine's speed: it stops at its next page, before the
        // report's 200.
        EXPECT_EQ(ended[1], "stopped");
        EXPECT_LT(ended[2].toInt(), 200) << result.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("obrazy.db")});
    }
}

// A file that cannot grow past a size, for every size up to the whole document: whichever
// thread's write fails first (a part of ours, a part Qt's writer draws formatted texts and
// charts into, or the document itself), the export ends with the file's name and the
// system's reason, the old file as it was, no temporary left, and the program running.
TEST(OutputThreadFailure, AWriteFailingAnywhereWithItemsQtDrawsLeavesTheOldFile)
{
    ReportBuilder b;
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    loop->SetPrintCount(60);
    loop->SetHeight(90);
    auto* rich = b.Add<TQRRichText>("Rich", loop);
    rich->SetBounds(0, 0, 300, 40);
    rich->SetLines({R"({\rtf1{\colortbl;\red200\green0\blue0;})", R"({\cf1\b Pogrubiony} zwykły {\i kursywa}})"});
    AddSeries<TBarSeries>(b, AddChart(b, loop, "Chart", QRect(320, 0, 200, 80)), "S", {3, 1, 2});
    b.Label(loop, "Text", QStringLiteral("Zażółć gęślą jaźń ℃ שלום"), 0, 50);
    const auto prepared = PrepareReport(b.Report());
    ASSERT_GE(prepared->PageCount(), 4);

    testsupport::TempDir dir;
    const QString whole = dir.file(QStringLiteral("cały.pdf"));
    ExportToPdf(*prepared, whole, 4);
    const qint64 size = QFileInfo(whole).size();
    QFile::remove(whole);
    const QString pdf = dir.file(QStringLiteral("raport.pdf"));
    for (const qint64 limit : {qint64(1), qint64(600), size / 10, size / 3, size / 2, size * 9 / 10, size - 1}) {
        SCOPED_TRACE(limit);
        {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("stary");
        }
        const QString result = testsupport::RunWithFileSizeLimit(limit, [&] {
            try {
                ExportToPdf(*prepared, pdf, 4);
                return QStringLiteral("written");
            } catch (const EQRError& e) {
                return e.Message();
            }
        });
        EXPECT_EQ(result, "Nie można zapisać pliku " + pdf + ": " + QStringLiteral("Plik jest za duży"));
        EXPECT_EQ(FileBytes(pdf), "stary");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("raport.pdf")});
    }
}

// The folder of the file moved away while pages are being drawn, with what Qt draws on every
// page: the export ends naming the file and what happened, the old file as it was where the folder
// went, and nothing of the export left there.
TEST(OutputThreadFailure, AFolderMovedDuringTheExportKeepsNothingThere)
{
    ReportBuilder b;
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    loop->SetPrintCount(400);
    loop->SetHeight(90);
    auto* rich = b.Add<TQRRichText>("Rich", loop);
    rich->SetBounds(0, 0, 300, 40);
    rich->SetLines({R"({\rtf1{\colortbl;\red200\green0\blue0;})", R"({\cf1\b Pogrubiony} zwykły {\i kursywa}})"});
    b.Label(loop, "Text", QStringLiteral("Zażółć gęślą jaźń"), 0, 50);
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("raporty")), moved = dir.file(QStringLiteral("przeniesione"));
    const QString pdf = folder + QStringLiteral("/raport.pdf");
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("stary");
        }
        TQRGenerator generator(b.Report());
        bool renamed = false;
        generator.OnProgress = [&](const TQRGenerationProgress&) {
            if (!renamed && generator.PagesDone() >= 10)
                renamed = QDir().rename(folder, moved);
        };
        try {
            GenerateToPdf(generator, pdf, workers);
            ADD_FAILURE() << "written";
        } catch (const EQRError& e) {
            EXPECT_EQ(e.Message(),
                      "Nie można zapisać pliku " + pdf + ": folder " + folder + " został przeniesiony lub usunięty");
        }
        EXPECT_TRUE(renamed);
        EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("raport.pdf")});
        EXPECT_EQ(FileBytes(moved + QStringLiteral("/raport.pdf")), "stary");
        ASSERT_TRUE(QDir(moved).removeRecursively());
    }
}
