// A report of a hundred thousand controls opens in the designer held to the controls the designer
// shows, with a message naming both numbers; a paste stops at the same limit.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "engine/model/QRBands.h"
#include "reports/ReportClasses.h"
#include "reports/ReportOperations.h"
#include "reports/designer/RaportDesigner.h"
#include "shell/ModalResult.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(DesignerLimit, AHundredThousandControlsOpenHeldToTheLimitAndAPasteStopsThere)
{
    MainWindowFixture fixture;
    testsupport::TempDir tmp;
    const QString file = tmp.file("sto-tysiecy.rap");
    {
        // A hundred bands of a thousand labels each.
        RegisterReportClasses();
        TQuickRepExt r;
        r.SetName("PROJEKT");
        TQRCustomBand* band = nullptr;
        for (int i = 0; i < 100000; ++i) {
            if (i % 1000 == 0)
                band = qobject_cast<TQRCustomBand*>(r.CreateQRControl("TQRBandExt", nullptr, 0, 0));
            r.CreateQRControl("TQRLabelExt", band, (i % 100) * 7, (i / 100) % 20);
        }
        ASSERT_TRUE(r.SaveQR(file));
        // Widgets freed with events still posted to them cost a walk of all posted events each.
        QCoreApplication::sendPostedEvents();
    }
    const int limit = TQuickRepExt::kMaxControls;

    platform::ScriptedDialogs dialogs;
    dialogs.answerText(file).answerResult(shell::mrOk);
    MainWindowFixture::Run("acOpenReport");
    TfrmRaportDesigner* designer = ActiveReportDesigner();
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->windowTitle(), file);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[1].text, QString("Raport ma 100100 obiektów, a projektant pokazuje najwyżej %1. "
                                               "Otwarto pierwsze %1; zapisanie raportu zapisze tylko je.")
                                           .arg(limit));
    TQuickRepExt& report = *designer->QuickRepExt();
    EXPECT_EQ(TfrmRaportDesigner::ControlCount(report), limit);
    EXPECT_FALSE(designer->grab().isNull()) << "the design view draws what it shows";
    // Nothing changed since the file was read: closing asks nothing and the file stays whole.
    EXPECT_FALSE(report.ChangedSinceSave());

    // One label deleted, three copied: one of them is pasted, and the message says so.
    QList<TQRControl*> labels;
    for (TComponent* c : report.Components())
        if (auto* label = qobject_cast<TQRControl*>(c->Object()); label && !qobject_cast<TQRCustomBand*>(label))
            labels << label;
    designer->GML().GrabControl(labels[0]);
    designer->DeleteSelectedControls();
    designer->GML().GrabControl(labels[1]);
    designer->GML().Add(labels[2]);
    designer->GML().Add(labels[3]);
    MainWindowFixture::Run("acCopy");
    platform::ScriptedDialogs pasteDialogs;
    pasteDialogs.answerResult(shell::mrOk);
    MainWindowFixture::Run("acPaste");
    ASSERT_EQ(pasteDialogs.asked().size(), 1u);
    EXPECT_EQ(pasteDialogs.asked()[0].text,
              QString("Wklejono 1 z 3 obiektów: raport w projektancie ma najwyżej %1 obiektów.").arg(limit));
    EXPECT_EQ(TfrmRaportDesigner::ControlCount(report), limit);
    ReportClipboard().Clear(); // the clipboard is the program's one: nothing of this test stays there
}

// A report made in memory (the wizard's) is held when the designer takes it.
TEST(DesignerLimit, AReportMadeInMemoryIsHeldWhenTheDesignerTakesIt)
{
    RegisterReportClasses();
    auto report = std::make_unique<TQuickRepExt>();
    report->SetName("PROJEKT");
    const int limit = TQuickRepExt::kMaxControls;
    QWidget* band = report->CreateQRControl("TQRBandExt", nullptr, 0, 0);
    for (int i = 0; i < limit + 4; ++i)
        report->CreateQRControl("TQRLabelExt", band, (i % 100) * 7, 0);
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrOk);
    const std::unique_ptr<TfrmRaportDesigner> designer = std::make_unique<TfrmRaportDesigner>(std::move(report));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, TQuickRepExt::ControlLimitText(limit + 5));
    EXPECT_EQ(TfrmRaportDesigner::ControlCount(*designer->QuickRepExt()), limit);
}
