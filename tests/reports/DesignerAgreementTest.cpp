// The designer agrees with what prints and with what the user did: auto-sized texts as wide as
// printed, controls kept on their band, an inspector that follows every move, a close question
// only after a change.
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageRenderer.h"
#include "engine/model/QRPage.h"
#include "engine/output/QRPreparedReport.h"
#include "platform/data/RowCursor.h"
#include "platform/stream/StreamImage.h"
#include "platform/Dialogs.h"
#include "reports/QRExtPrintables.h"
#include "reports/editors/AlignPalette.h"
#include "reports/inspector/RepMenager.h"
#include "shell/ModalResult.h"
#include "shell/fmain.h"
#include "DesignerFixture.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace designertest;

namespace {

// The columns between the leftmost and the rightmost dark pixel of an image: where text was drawn.
std::pair<int, int> InkColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

QImage PrintedPage(TQuickRep& report)
{
    const std::unique_ptr<TQRPreparedReport> prepared = PrepareReport(report);
    QImage image(prepared->PageSize().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQRPageRenderer(*prepared, painter, 1).DrawPage(prepared->Page(0));
    return image;
}

} // namespace

TEST(DesignerAgreement, AnAutoSizedLabelIsAsWideAsItsPrintedText)
{
    Designer t;
    auto* label = static_cast<TQRLabelExt*>(t.a);
    ASSERT_TRUE(label->AutoSize());
    // The user gives the label its caption in the inspector, as a user would.
    Click(label);
    TfrmRepMenager& inspector = frmRepMenager();
    inspector.SelectRow(inspector.RowOf(QStringLiteral("Tekst")));
    inspector.ApplyTypedText(QStringLiteral("Nazwa klienta (łódź)"));
    ASSERT_EQ(label->Caption(), QStringLiteral("Nazwa klienta (łódź)"));
    EXPECT_GT(label->Width(), 64) << "the whole caption, not the default width";
    EXPECT_EQ(inspector.RowText(inspector.RowOf(QStringLiteral("Szerokość"))), QString::number(label->Width()));

    // The designer shows the text on one line, wholly inside the control.
    t.gml().SetState(gmsHide);
    const QImage shown = label->grab().toImage();
    const auto [shownLeft, shownRight] = InkColumns(shown);
    ASSERT_GE(shownLeft, 0);
    EXPECT_LT(shownRight, label->Width());

    // The page prints the same text just as wide.
    for (QWidget* other : {static_cast<QWidget*>(t.b), static_cast<QWidget*>(t.c), static_cast<QWidget*>(t.d)})
        static_cast<TQRLabelExt*>(other)->SetCaption(QString());
    const QImage page = PrintedPage(*t.report());
    const auto [printedLeft, printedRight] = InkColumns(page);
    ASSERT_GE(printedLeft, 0);
    EXPECT_NEAR(printedRight - printedLeft, shownRight - shownLeft, 1);
    EXPECT_LE(printedRight - printedLeft, label->Width());
    EXPECT_GE(printedRight - printedLeft, label->Width() - 4) << "no room left over beyond the text";

    // A right-aligned label keeps its right edge while its text grows.
    label->SetAlignment(QR::taRightJustify);
    const int right = label->Left() + label->Width();
    inspector.SelectRow(inspector.RowOf(QStringLiteral("Tekst")));
    inspector.ApplyTypedText(QStringLiteral("Nazwa klienta (łódź) i adres"));
    EXPECT_EQ(label->Left() + label->Width(), right);
}

TEST(DesignerAgreement, AControlDraggedPastItsBandStaysOnItAndCanBePicked)
{
    Designer t;
    QWidget* band = t.band1;
    // Down past the band's bottom and the next band, and far to the right.
    Drag(t.a, {3, 3}, {{40, 40}, {900, 300}});
    const QRect onBand = t.a->geometry();
    EXPECT_TRUE(band->rect().contains(onBand)) << "inside its band, at the edge it was dragged to";
    EXPECT_EQ(onBand.bottom(), band->height() - 1);
    EXPECT_EQ(onBand.right(), band->width() - 1);
    EXPECT_TRUE(t.a->isVisible());
    // What the user sees at that place is the label, and a click there picks it.
    QWidget* page = t.window->Page();
    EXPECT_EQ(page->childAt(band->mapTo(page, onBand.center())), t.a);
    Click(t.b);
    Click(t.a, t.a->rect().center());
    EXPECT_EQ(t.selection(), QList<QWidget*>({t.a}));

    // A selection dragged up and left keeps its members' places to one another.
    Click(t.b);
    Click(t.c, {3, 3}, Qt::ShiftModifier);
    const QPoint gap = t.c->pos() - t.b->pos();
    Drag(t.b, {3, 3}, {{-20, -20}, {-500, -300}});
    EXPECT_EQ(t.c->pos() - t.b->pos(), gap);
    EXPECT_TRUE(band->rect().contains(t.b->geometry()));
    EXPECT_TRUE(band->rect().contains(t.c->geometry()));
    EXPECT_EQ(std::min(t.b->y(), t.c->y()), 0);
}

TEST(DesignerAgreement, TheInspectorFollowsEveryChangeOfTheSelection)
{
    MainWindowFixture f;
    MainWindowFixture::NewReport();
    TfrmRaportDesigner* d = ActiveReportDesigner();
    ASSERT_TRUE(d);
    TQuickRepExt* r = d->QuickRepExt();
    auto* band = static_cast<TQRControl*>(r->CreateQRControl("TQRBandExt", nullptr, 0, 0));
    band->SetBounds(band->Left(), band->Top(), 600, 100);
    TQRControl* anchor = r->CreateQRControl("TQRLabelExt", band, 50, 5);
    TQRControl* label = r->CreateQRControl("TQRLabelExt", band, 264, 40);
    d->SetAllEvents();
    d->ShowReportControls();
    Click(anchor);
    Click(label, {3, 3}, Qt::ShiftModifier);
    TfrmRepMenager& inspector = frmRepMenager();
    const auto shownX = [&] {
        QCoreApplication::processEvents();
        return inspector.RowText(inspector.RowOf(QStringLiteral("X")));
    };
    const auto currentX = [&] { return QString::number(static_cast<TQRControl*>(inspector.SelectedObject())->Left()); };
    ASSERT_EQ(inspector.SelectedObject(), label);
    ASSERT_EQ(shownX(), "264");

    struct Change {
        const char* by;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"the command aligning to the left edge", [] { MainWindowFixture::Run("acLeftAlign"); }},
        {"the palette centring in the band", [] { frmAligin()->Button(caHMax)->click(); }},
        {"Ctrl+Z in the designer", [d] { QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier); }},
        {"the repeat command", [] { MainWindowFixture::Run("acRepeat"); }},
        {"the undo command", [] { MainWindowFixture::Run("acUndo"); }},
    };
    QStringList shown;
    for (const Change& c : changes) {
        c.act();
        shown << shownX();
        EXPECT_EQ(shown.last(), currentX()) << c.by;
    }
    EXPECT_EQ(shown.first(), "50") << "the label now stands on the anchor's left edge";
    EXPECT_NE(shown.at(1), "50") << "and then in the middle of its band";
}

namespace {

// The report's first label, as the designer holds it now (an undo replaces the controls).
TQRControl* Label(TfrmRaportDesigner& d)
{
    return static_cast<TQRControl*>(d.QuickRepExt()->FindComponent(QStringLiteral("Tekst_0"))->Object());
}

} // namespace

struct SaveCase {
    const char* name;
    std::function<void(TfrmRaportDesigner&, const QString& file)> before; // what the user did before closing
    QString question;                                                     // %1: the file; empty: none
};

TEST(DesignerAgreement, OnlyAChangeSinceTheLastSaveIsAskedAboutOnClose)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("klienci.rap");
    // What the save commands do: the report written, the window captioned with its file.
    const auto save = [](TfrmRaportDesigner& d, const QString& name) {
        ASSERT_TRUE(d.QuickRepExt()->SaveQR(name));
        d.setWindowTitle(name);
    };
    const SaveCase cases[] = {
        {"never saved", [](TfrmRaportDesigner&, const QString&) {}, "Zapisać Raport Raport1 w obecnej postaci?"},
        {"saved a moment ago", save, {}},
        {"saved, then a label moved",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             static_cast<TQRControl*>(d.QuickRepExt()->FindComponent(QStringLiteral("Tekst_0"))->Object())
                 ->SetLeft(300);
         },
         "Zapisać Raport w obecnej postaci do %1?"},
        {"saved, previewed and its title changed",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             d.QuickRepExt()->SetReportTitle(QStringLiteral("TOLVIDAR.BI - [") + name + QLatin1Char(']'));
         },
         {}},
        {"saved, a label dragged and the drag undone",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             Drag(Label(d), {5, 5}, {{25, 5}});
             QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
         },
         {}},
        {"saved, a label dragged, the drag undone and repeated",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             Drag(Label(d), {5, 5}, {{25, 5}});
             QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
             MainWindowFixture::Run("acRepeat");
         },
         "Zapisać Raport w obecnej postaci do %1?"},
        {"saved, a label's text changed and given back",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             auto* label = static_cast<TQRLabel*>(Label(d));
             const QString text = label->Caption();
             label->SetCaption(QStringLiteral("Inny tekst"));
             label->SetCaption(text);
         },
         {}},
        {"saved, a label's text changed after a save",
         [save](TfrmRaportDesigner& d, const QString& name) {
             save(d, name);
             static_cast<TQRLabel*>(Label(d))->SetCaption(QStringLiteral("Inny tekst"));
             save(d, name);
             static_cast<TQRLabel*>(Label(d))->SetCaption(QStringLiteral("Jeszcze inny"));
         },
         "Zapisać Raport w obecnej postaci do %1?"},
    };
    for (const SaveCase& c : cases) {
        MainWindowFixture f;
        MainWindowFixture::NewReport();
        QPointer<TfrmRaportDesigner> d = ActiveReportDesigner();
        ASSERT_TRUE(d) << c.name;
        TQuickRepExt* r = d->QuickRepExt();
        QWidget* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
        r->CreateQRControl("TQRLabelExt", band, 10, 5);
        d->SetAllEvents();
        d->ShowReportControls();
        QFile::remove(file);
        c.before(*d, file);
        platform::ScriptedDialogs close;
        if (!c.question.isEmpty())
            close.answerResult(shell::mrNo);
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d) << c.name;
        if (c.question.isEmpty()) {
            EXPECT_TRUE(close.asked().empty()) << c.name;
        } else {
            ASSERT_EQ(close.asked().size(), 1u) << c.name;
            EXPECT_EQ(close.asked()[0].text, c.question.arg(file)) << c.name;
        }
    }
}

TEST(DesignerAgreement, TheSavedStateOfABigReportIsTakenWithoutWritingItsTextsAndAnEditReadsOnlyWhatItReplaced)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("duzy.rap");
    MainWindowFixture f;
    {
        // A label of a million characters and a memo of 300,000 lines, the most a file's values keep.
        MainWindowFixture::NewReport();
        QPointer<TfrmRaportDesigner> d = ActiveReportDesigner();
        ASSERT_TRUE(d);
        TQuickRepExt* r = d->QuickRepExt();
        QWidget* band = r->CreateQRControl("TQRBandExt", nullptr, 0, 0);
        r->CreateQRControl("TQRLabelExt", band, 10, 5);
        static_cast<TQRLabel*>(r->CreateQRControl("TQRLabelExt", band, 100, 5))
            ->SetCaption(QString(kMaxTextLength, QLatin1Char('x')));
        static_cast<TQRMemo*>(r->CreateQRControl("TQRMemoExt", band, 200, 5))
            ->SetLines(QStringList(300'000, QStringLiteral("w")));
        ASSERT_TRUE(r->SaveQR(file));
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(d);
    }
    ASSERT_GT(QFileInfo(file).size(), 1'300'000);
    platform::ScriptedDialogs open;
    open.answerText(file);
    MainWindowFixture::Run("acOpenReport");
    QPointer<TfrmRaportDesigner> d = ActiveReportDesigner();
    ASSERT_TRUE(d && d->windowTitle() == file);
    TQuickRepExt* r = d->QuickRepExt();
    const TStreamImage* saved = r->SavedState();
    ASSERT_TRUE(saved);
    EXPECT_LT(saved->WrittenBytes(), 4096) << "the open took the saved state without writing the long values";
    EXPECT_FALSE(r->ChangedSinceSave());
    EXPECT_EQ(saved->ComparedByContent(), 0);

    // A small label dragged: a change, told without reading a long value.
    Drag(Label(*d), {5, 5}, {{25, 5}});
    EXPECT_TRUE(r->ChangedSinceSave());
    EXPECT_EQ(saved->ComparedByContent(), 0);
    // The undo reads the whole report back: its long values are read once, and found as saved.
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(r->ChangedSinceSave());
    const qint64 read = saved->ComparedByContent();
    EXPECT_GE(read, kMaxTextLength + 300'000);
    EXPECT_LT(read, kMaxTextLength + 310'000);
    EXPECT_FALSE(r->ChangedSinceSave());
    EXPECT_EQ(saved->ComparedByContent(), read);

    platform::ScriptedDialogs close;
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_TRUE(close.asked().empty()) << "as saved: no question";
}

TEST(DesignerAgreement, ThePageShowsWhereItsColumnsStand)
{
    // The page as the designer and the page dialog's preview draw it.
    Designer t;
    TQuickRepExt* report = t.report();
    // Columns of dotted lines across the middle half of the page, below the bands: the margins
    // and, with columns, the columns' edges.
    const auto drawnRuns = [&] {
        QCoreApplication::processEvents();
        const QImage page = report->grab().toImage();
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < page.width(); ++x) {
            bool drawn = false;
            for (int y = page.height() / 4; y < page.height() * 3 / 4 && !drawn; ++y)
                drawn = qGray(page.pixel(x, y)) < 235;
            runs += drawn && !inRun ? 1 : 0;
            inRun = drawn;
        }
        return runs;
    };
    const int oneColumn = drawnRuns();
    ASSERT_GE(oneColumn, 2) << "the margins";
    report->Page()->SetColumnSpace(10);
    report->Page()->SetColumns(3);
    report->update();
    EXPECT_EQ(drawnRuns(), oneColumn + 4) << "two gaps between three columns, each with two edges";
}
