#include "ReportFixture.h"
#include "engine/model/QRError.h"
#include "engine/output/QRPreparedReport.h"
#include "engine/output/QRPreview.h"
#include "platform/Dialogs.h"
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

void ThreePageReport(ReportBuilder& b)
{
    auto* loop = b.Add<TQRLoopBand>("Loop", &b.Report());
    loop->SetPrintCount(120);
    loop->SetHeight(20);
    b.Label(loop, "Row", "wiersz", 0);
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
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TQRPreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        seen << window->PageText();
        window->NextPage();
        seen << window->PageText();
        window->LastPage();
        window->NextPage();
        seen << window->PageText();
        window->FirstPage();
        window->PriorPage();
        seen << window->PageText();
        window->SetZoom(100);
        window->ZoomIn();
        seen << QString::number(window->Zoom());
        window->ZoomOut();
        window->ZoomOut();
        seen << QString::number(window->Zoom());
        EXPECT_TRUE(window->Export());
        window->close();
    });
    EXPECT_TRUE(PreviewReport(b.Report()));
    EXPECT_EQ(seen, QStringList({"Strona 1 z 3", "Strona 2 z 3", "Strona 3 z 3", "Strona 1 z 3", "125", "75"}));
    EXPECT_TRUE(QFile(pdf).size() > 0);
}

TEST(Preview, FailedGenerationShowsNoWindow)
{
    ReportBuilder b;
    b.Expr(b.Band("Detail", QR::rbDetail, 20), "Zle", "1 +", 0);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    EXPECT_THROW(PreviewReport(b.Report()), EQRError);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

} // namespace
