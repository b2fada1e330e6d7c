// The page file of a generation is held to half the free space of its folder: an endless report
// stops with a message naming the limit instead of filling the folder.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/model/QRError.h"
#include "engine/output/QRPageFileLimit.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The folder's free space taken as `bytes` while it lives.
struct FolderFree {
    explicit FolderFree(qint64 bytes) { SetPageFolderFree(bytes); }
    ~FolderFree() { SetPageFolderFree(-1); }
};

// A loop band printed ten million times over pages of fifty prints.
std::unique_ptr<ReportBuilder> EndlessReport()
{
    auto b = std::make_unique<ReportBuilder>();
    auto* loop = b->Add<TQRLoopBand>("Loop", &b->Report());
    loop->SetPrintCount(10000000);
    loop->SetHeight(20);
    b->Label(loop, "LoopText", "pętla bez końca", 0);
    return b;
}

} // namespace

TEST(PageFileLimit, IsHalfTheFreeSpace)
{
    const struct {
        qint64 free, limit;
    } cases[] = {{0, 0}, {-1, 0}, {1, 0}, {4 << 20, 2 << 20}, {qint64(100) << 30, qint64(50) << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(PageFileLimit(c.free), c.limit) << c.free;
}

TEST(PageFileLimit, AnEndlessReportStopsWithAMessageBeforeThePageFilePassesIt)
{
    const FolderFree free(4 << 20);
    auto b = EndlessReport();
    TQRGenerator generator(b->Report());
    std::unique_ptr<TQRPreparedReport> prepared = generator.Start();
    try {
        generator.Run();
        FAIL() << "generation went past the page file's limit";
    } catch (const EQRError& e) {
        const QString message = e.Message();
        EXPECT_TRUE(message.contains("granicę 2 MB")) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QDir::tempPath()))) << message.toStdString();
        EXPECT_TRUE(message.contains("Generowanie raportu zostało przerwane")) << message.toStdString();
    }
    // The pages made before the limit stay readable.
    ASSERT_GT(prepared->PageCount(), 10);
    EXPECT_FALSE(prepared->Page(prepared->PageCount() - 1).items.empty());
}
