/*
 * Exercises the modal preview window. Checks are run from timer callbacks while PreviewReport
 * blocks, and each callback ends the run by closing the window. It covers page navigation at both
 * ends, zoom steps, export to the type picked in the file dialog, generation that fails before any
 * window opens, and the first page shown while the rest is still being made. It also covers
 * cancelling or closing mid-run, the report being destroyed mid-run, and print progress being
 * cancelled. RowsReport sizes reports by row count, at 48 rows per page.
 */
#include "ReportFixture.h"
#include "engine/model/QRError.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include "platform/Dialogs.h"
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace enginetest;

namespace {

// A report of rows/48 pages, "Strona n z N" on each.
void RowsReport(ReportBuilder& b, int rows)
{
    // This page footer is what shows the "z N" page count that the tests read through PageText.
    b.SysData(b.Band("Footer", QR::rbPageFooter, 20), "Of", QR::qrsPageCount, "z ", 0);
    // The loop band prints `rows` rows of height 20. At 48 rows per page, 120 rows make 3 pages.
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    loop->SetPrintCount(rows);
    loop->SetHeight(20);
    b.Label(loop, "Row", "wiersz", 0);
}

void ThreePageReport(ReportBuilder& b)
{
    RowsReport(b, 120);
}

// Calls `fn` once the preview is up and done generating.
[[nodiscard]] std::unique_ptr<QTimer> WhenPreviewReady(std::function<void(TQRPreviewWindow&)> fn)
{
    // While generation is still running the check returns false, so it is tried again on a later
    // tick. Once fn has run it returns true and the watching ends.
    return WhilePreviewUp([fn](TQRPreviewWindow& w) {
        if (w.Generating())
            return false;
        fn(w);
        return true;
    });
}

TEST(Preview, RunsModallyWithNavigationZoomAndExportUntilClosed)
{
    ReportBuilder b;
    ThreePageReport(b);
    testsupport::TempDir dir;
    const QString pdf = dir.file(QStringLiteral("podglad.pdf"));
    platform::ScriptedDialogs dialogs;
    dialogs.answerText(pdf);
    QStringList seen;
    // Kept in a variable so the timer lives as long as PreviewReport runs.
    const auto watch = WhenPreviewReady([&](TQRPreviewWindow& w) {
        TQRPreviewWindow* window = &w;
        seen << window->PageText();
        window->NextPage();
        seen << window->PageText();
        window->LastPage();
        // NextPage on the last page stays there, and PriorPage on the first stays there. That is
        // why the third and fourth entries read 3 and 1.
        window->NextPage();
        seen << window->PageText();
        window->FirstPage();
        window->PriorPage();
        seen << window->PageText();
        // 100, then ZoomIn gives 125, then two ZoomOut give 75: steps of 25 each way here.
        window->SetZoom(100);
        window->ZoomIn();
        seen << QString::number(window->Zoom());
        window->ZoomOut();
        window->ZoomOut();
        seen << QString::number(window->Zoom());
        // The save dialog is scripted to answer with the path pdf, so the export goes there.
        EXPECT_TRUE(window->Export());
        window->close();
    });
    // Returns only after the callback closes the window.
    EXPECT_TRUE(PreviewReport(b.Report()));
    EXPECT_EQ(seen, QStringList({"Strona 1 z 3", "Strona 2 z 3", "Strona 3 z 3", "Strona 1 z 3", "125", "75"}));
    EXPECT_TRUE(QFile(pdf).size() > 0);
}

TEST(Preview, TheWindowFitsTheScreenWithZamknijInView)
{
    ReportBuilder b;
    ThreePageReport(b);
    const auto watch = WhenPreviewReady([&](TQRPreviewWindow& w) {
        // The available geometry leaves out parts of the screen taken by the desktop. The whole
        // frame, title bar included, must fit inside it.
        const QRect screen = w.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << screen.width() << " " << w.frameGeometry().width();
        QToolButton* close = nullptr;
        for (QToolButton* button : w.findChildren<QToolButton*>())
            if (button->text() == QStringLiteral("Zamknij"))
                close = button;
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->isVisible());
        // The button's top-left is mapped to screen coordinates so its box can be compared with
        // the screen.
        EXPECT_TRUE(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
        w.close();
    });
    EXPECT_TRUE(PreviewReport(b.Report()));
}

TEST(Preview, ExportWritesTheTypeChosenUnderItsExtension)
{
    ReportBuilder b;
    ThreePageReport(b);
    testsupport::TempDir dir;
    platform::ScriptedDialogs dialogs;
    const auto typed = [&](const char* name, int type) {
        // The answer gives a path with no extension and a filter index. Index 2 gives .csv, 1
        // gives .pdf and 3 gives .html, as the checks below expect.
        return platform::Answer{1, dir.file(QString::fromLatin1(name)), {{"filterIndex", type}}};
    };
    // Queued answers are used in the order of the three Export calls.
    dialogs.answer(typed("grupy", 2)).answer(typed("klienci", 1)).answer(typed("strona", 3));
    const auto watch = WhenPreviewReady([&](TQRPreviewWindow& w) {
        EXPECT_TRUE(w.Export());
        EXPECT_TRUE(w.Export());
        EXPECT_TRUE(w.Export());
        w.close();
    });
    EXPECT_TRUE(PreviewReport(b.Report()));
    const auto head = [&](const char* name) {
        QFile f(dir.file(QString::fromLatin1(name)));
        // Only the first 64 bytes are read. A missing file gives an empty array, so the checks
        // fail without crashing.
        return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
    };
    EXPECT_TRUE(head("grupy.csv").contains("wiersz")) << head("grupy.csv").toStdString();
    EXPECT_TRUE(head("klienci.pdf").startsWith("%PDF"));
    EXPECT_TRUE(head("strona.html").contains("<"));
    // Nothing is written under the bare name: the extension is added to the chosen path.
    for (const char* bare : {"grupy", "klienci", "strona"})
        EXPECT_FALSE(QFile::exists(dir.file(QString::fromLatin1(bare)))) << bare;
}

TEST(Preview, FailedGenerationShowsNoWindow)
{
    ReportBuilder b;
    // "1 +" is an incomplete expression, so preparing the report throws EQRError.
    b.Expr(b.Band("Detail", QR::rbDetail, 20), "Zle", "1 +", 0);
    bool shown = false;
    // If a modal window did come up, this records it and closes it, so the test fails instead of
    // hanging.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    EXPECT_THROW(PreviewReport(b.Report()), EQRError);
    // Runs the queued single shot in case PreviewReport threw before any event loop ran.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST(Preview, ShowsTheFirstPageWhileTheRestIsMadeAndFillsInTheCount)
{
    ReportBuilder b;
    // 40 pages' worth of rows, so the window is up well before generation ends.
    RowsReport(b, 48 * 40);
    QStringList whileMaking;
    int inkWhileMaking = 0;
    QString atEnd;
    int count = 0;
    const auto watch = WhilePreviewUp([&](TQRPreviewWindow& w) {
        if (w.Generating()) {
            // Captures only the first tick that has a page, since whileMaking is then no longer
            // empty.
            if (w.PageCount() >= 1 && whileMaking.isEmpty()) {
                whileMaking << w.PageText() << w.Progress()->Text();
                // The page is on screen, with its page count still to come.
                QWidget* view = w.findChild<QScrollArea*>()->widget();
                const QImage shot = view->grab().toImage();
                inkWhileMaking = CountPixels(shot, shot.rect(), IsInk);
                // The last item of page 0 is the page-count text. It ends in an ellipsis while the
                // total is still unknown.
                EXPECT_TRUE(w.Report().ItemText(w.Report().Page(0).items.back()).endsWith(QStringLiteral("…")));
            }
            return false;
        }
        atEnd = w.PageText();
        count = w.PageCount();
        EXPECT_FALSE(w.Progress()->isVisible());
        w.close();
        return true;
    });
    EXPECT_TRUE(PreviewReport(b.Report()));
    ASSERT_EQ(whileMaking.size(), 2);
    EXPECT_TRUE(whileMaking[0].startsWith(QStringLiteral("Strona 1 z "))) << whileMaking[0].toStdString();
    EXPECT_TRUE(whileMaking[0].endsWith(QStringLiteral("…")));
    EXPECT_TRUE(whileMaking[1].startsWith(QStringLiteral("Tworzenie strony ")));
    EXPECT_GT(inkWhileMaking, 50);
    // More than 30, which leaves slack below the 40 the rows ask for.
    EXPECT_GT(count, 30);
    // Once generation ends, the ellipsis is replaced by the final count.
    EXPECT_EQ(atEnd, QStringLiteral("Strona 1 z %1").arg(count));
}

TEST(Preview, CancelKeepsThePagesMadeAndClosingStopsTheRun)
{
    // Runs once cancelling from the progress panel and once closing the window mid-run.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        ReportBuilder b;
        // 400 pages, far more than get made before the cancel or close.
        RowsReport(b, 48 * 400);
        int pages = -1;
        QString text;
        const auto watch = WhilePreviewUp([&](TQRPreviewWindow& w) {
            if (w.Generating()) {
                if (w.PageCount() >= 2) {
                    if (close) {
                        w.close();
                        return true; // the window is gone: nothing more to watch
                    }
                    // Cancel is repeated on each tick until Generating turns false. The page count
                    // read then is what was made before the stop.
                    w.Progress()->Cancel();
                }
                return false;
            }
            if (!close) {
                pages = w.PageCount();
                text = w.PageText();
                w.close();
            }
            return true;
        });
        EXPECT_TRUE(PreviewReport(b.Report()));
        if (!close) {
            EXPECT_GE(pages, 2);
            // Fewer than 400 pages shows the run stopped early. The page text then gets
            // "(przerwano)".
            EXPECT_LT(pages, 400);
            EXPECT_EQ(text, QStringLiteral("Strona 1 z %1 (przerwano)").arg(pages));
        }
        // Both ways end with no modal window left open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(Preview, TheReportGoingAwayMidRunStopsIt)
{
    // On the heap, so the builder and its report can be destroyed while the preview is running.
    auto b = std::make_unique<ReportBuilder>();
    RowsReport(*b, 48 * 400);
    TQuickRep& report = b->Report();
    const auto watch = WhilePreviewUp([&](TQRPreviewWindow& w) {
        if (w.Generating()) {
            if (w.PageCount() >= 1)
                b.reset();
            return false;
        }
        EXPECT_TRUE(w.Interrupted());
        EXPECT_GE(w.PageCount(), 1);
        w.close();
        return true;
    });
    EXPECT_TRUE(PreviewReport(report));
    // Confirms that reset ran during the run.
    EXPECT_EQ(b, nullptr);
}

TEST(Preview, PrintingAloneShowsProgressAndCanBeCancelled)
{
    ReportBuilder b;
    // Long enough for the progress window to come up, which cancels it.
    RowsReport(b, 10'000'000);
    // No answers are scripted, and asked() must stay empty: printing alone shows no print dialog.
    platform::ScriptedDialogs dialogs; // no print question may come
    bool shown = false;
    // A heap timer that stops itself and is freed with deleteLater once it has cancelled, so it
    // does not keep firing.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [&shown, timer] {
        // qobject_cast gives null for any other modal widget, so only the progress window is
        // cancelled.
        if (auto* window = qobject_cast<TQRProgressWindow*>(QApplication::activeModalWidget())) {
            shown = true;
            window->Panel()->Cancel();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    // A cancelled print returns false.
    EXPECT_FALSE(PrintReport(b.Report()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.asked().empty());
}

} // namespace
