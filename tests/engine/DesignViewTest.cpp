// What the report designer shows of a report: page, margins, bands and controls.
#include "ReportFixture.h"
#include "engine/design/QRDesignPainter.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRGraphicControls.h"
#include "engine/model/QRPrintables.h"
#include "engine/model/QuickRep.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include "engine/design/QRDesignText.h"
#include <gtest/gtest.h>

namespace {

// The designer's side puts its painters into the control-kind table.
const bool kPainters = (RegisterDesignPainters(), true);

QImage Render(QWidget& widget)
{
    return enginetest::RenderWidget(widget);
}

int Count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    return enginetest::CountPixels(image, area, test);
}

QRect BoxOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    return enginetest::PixelBox(image, area, test);
}

bool IsWhite(QColor c)
{
    return c == QColor(Qt::white);
}
bool IsDark(QColor c)
{
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}
bool NotWhite(QColor c)
{
    return !IsWhite(c);
}
bool IsBlue(QColor c)
{
    return c == QColor(0, 0, 255);
}

template <class T>
T* Add(TQuickRep& report, QWidget* parent, QRect bounds)
{
    auto* c = new T(parent);
    report.InsertComponent(c);
    c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return c;
}

} // namespace

TEST(DesignView, ReportShowsPageMarginsBandsAndControls)
{
    TQuickRep report;
    ASSERT_EQ(report.size(), QSize(794, 1123));
    auto* title = Add<TQRBand>(report, &report, {38, 60, 718, 40});
    title->SetBandType(QR::rbTitle);
    auto* detail = Add<TQRBand>(report, &report, {38, 120, 718, 60});
    detail->SetBandType(QR::rbDetail);
    auto* label = Add<TQRLabel>(report, detail, {10, 5, 100, 20});
    label->SetCaption(QStringLiteral("Ala"));
    auto* shape = Add<TQRShape>(report, detail, {200, 5, 40, 40});
    shape->Brush()->SetColor(QR::clRed);
    auto* framed = Add<TQRLabel>(report, detail, {300, 5, 100, 30});
    framed->Frame()->SetDrawTop(true);
    framed->Frame()->SetDrawLeft(true);
    framed->Frame()->SetWidth(2);
    framed->Frame()->SetColor(QR::clBlue);

    const QImage img = Render(report);
    // The page is white where nothing is: outside the margins and below the bands.
    EXPECT_TRUE(IsWhite(img.pixelColor(5, 5)));
    EXPECT_TRUE(IsWhite(img.pixelColor(400, 600)));
    // The 10 mm margins (37.8 px) are drawn as a dotted line on every side.
    EXPECT_GT(Count(img, {37, 300, 2, 600}, NotWhite), 100);
    EXPECT_GT(Count(img, {755, 300, 2, 600}, NotWhite), 100);
    EXPECT_GT(Count(img, {100, 1084, 600, 2}, NotWhite), 100);
    EXPECT_EQ(Count(img, {45, 300, 700, 600}, NotWhite), 0);
    // The title band's outline is drawn on its top edge, and its name at its bottom left.
    EXPECT_GT(Count(img, {100, 60, 600, 1}, NotWhite), 100);
    EXPECT_EQ(Count(img, {100, 59, 600, 1}, NotWhite), 0);
    EXPECT_GT(Count(img, {40, 85, 60, 14}, NotWhite), 5);
    // The label's caption is dark text inside its rectangle.
    EXPECT_GT(Count(img, {38 + 10, 120 + 5, 100, 20}, IsDark), 5);
    // The shape is filled with its brush colour.
    EXPECT_EQ(img.pixelColor(38 + 220, 120 + 25), QColor(Qt::red));
    // Frame sides are drawn where set (top, left) and not where unset (bottom, right).
    const QPoint f(38 + 300, 120 + 5);
    EXPECT_GT(Count(img, {f.x() + 10, f.y(), 80, 2}, IsBlue), 150);
    EXPECT_GT(Count(img, {f.x(), f.y() + 5, 2, 20}, IsBlue), 35);
    EXPECT_EQ(Count(img, {f.x() + 10, f.y() + 28, 80, 2}, IsBlue), 0);
    EXPECT_EQ(Count(img, {f.x() + 98, f.y() + 5, 2, 20}, IsBlue), 0);
}

TEST(DesignView, TextControlsShowTheirDesignTextAndEmptyOnesOnlyAnOutline)
{
    struct Case {
        const char* name;
        std::function<TQRCustomLabel*(bool filled)> make;
    };
    const Case cases[] = {
        {"label",
         [](bool f) {
             auto* c = new TQRLabel;
             c->SetCaption(f ? "Ala" : "");
             return c;
         }},
        {"dbtext",
         [](bool f) {
             auto* c = new TQRDBText;
             c->SetDataField(f ? "NAZWA" : "");
             return c;
         }},
        {"expr",
         [](bool f) {
             auto* c = new TQRExpr;
             c->SetExpression(f ? "SUM(X)" : "");
             return c;
         }},
        {"memo",
         [](bool f) {
             auto* c = new TQRMemo;
             c->SetLines(f ? QStringList{"a", "bb"} : QStringList{});
             return c;
         }},
        {"exprmemo",
         [](bool f) {
             auto* c = new TQRExprMemo;
             c->SetLines(f ? QStringList{"{X}"} : QStringList{});
             return c;
         }},
    };
    // Named, a database text or an expression without its field or expression shows its name.
    for (const bool isExpr : {false, true}) {
        std::unique_ptr<TQRCustomLabel> control(isExpr ? static_cast<TQRCustomLabel*>(new TQRExpr)
                                                       : static_cast<TQRCustomLabel*>(new TQRDBText));
        control->SetName(QStringLiteral("Formula_1"));
        EXPECT_EQ(DesignText(*control), "Formula_1");
    }
    for (const Case& c : cases) {
        for (bool filled : {true, false}) {
            std::unique_ptr<TQRCustomLabel> control(c.make(filled));
            control->resize(120, 40);
            const QImage img = Render(*control);
            SCOPED_TRACE(std::string(c.name) + (filled ? " filled" : " empty"));
            if (filled)
                EXPECT_GT(Count(img, img.rect(), IsDark), 5);
            else
                EXPECT_EQ(Count(img, img.rect(), IsDark), 0);
            // A control without a frame keeps a light outline so that it can be found.
            EXPECT_GT(Count(img, {0, 0, 120, 1}, NotWhite), 20);
            EXPECT_TRUE(IsWhite(img.pixelColor(60, 38)) || filled);
        }
    }
    // System data shows the kind of data it prints.
    TQRSysData sys;
    sys.SetData(QR::qrsPageNumber);
    sys.resize(120, 20);
    EXPECT_GT(Count(Render(sys), {0, 0, 120, 20}, IsDark), 5);
}

TEST(DesignView, ShapesFollowTheirShapeType)
{
    struct Case {
        QR::TQRShapeType type;
        QPoint penAt;   // a pixel the pen draws
        QPoint clearAt; // a pixel neither pen nor brush reaches
    };
    const Case cases[] = {
        {QR::qrsCircle, {30, 0}, {1, 1}},         {QR::qrsHorLine, {30, 30}, {30, 5}},
        {QR::qrsVertLine, {30, 30}, {5, 30}},     {QR::qrsTopAndBottom, {30, 0}, {30, 30}},
        {QR::qrsRightAndLeft, {0, 30}, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        TQRShape shape;
        shape.resize(61, 61);
        shape.SetShape(c.type);
        shape.Pen()->SetColor(QR::clBlue);
        shape.Brush()->SetColor(QR::clRed);
        shape.Brush()->SetStyle(c.type == QR::qrsCircle ? QR::bsSolid : QR::bsClear);
        const QImage img = Render(shape);
        EXPECT_EQ(img.pixelColor(c.penAt), QColor(Qt::blue));
        EXPECT_NE(img.pixelColor(c.clearAt), QColor(Qt::blue));
        EXPECT_NE(img.pixelColor(c.clearAt), QColor(Qt::red));
        if (c.type == QR::qrsCircle) {
            EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::red));
        }
    }
}

TEST(DesignView, BandsStackBetweenTheMarginsInPrintOrder)
{
    TQuickRep report;
    // Created out of order and wherever the user clicked.
    auto* footer = Add<TQRBand>(report, &report, {300, 5, 50, 30});
    footer->SetBandType(QR::rbPageFooter);
    auto* detail = Add<TQRBand>(report, &report, {0, 400, 900, 50});
    detail->SetBandType(QR::rbDetail);
    auto* title = Add<TQRBand>(report, &report, {120, 700, 100, 40});
    title->SetBandType(QR::rbTitle);
    auto* child = Add<TQRChildBand>(report, &report, {5, 5, 10, 20});
    child->SetParentBand(title);
    auto* header = Add<TQRBand>(report, &report, {5, 900, 10, 25});
    header->SetBandType(QR::rbPageHeader);

    QCoreApplication::processEvents(); // the layout runs by itself
    const int left = qRound(10 * kPixelsPerMM);
    const int width = 794 - 2 * left;
    int y = qRound(10 * kPixelsPerMM);
    for (TQRCustomBand* band : std::initializer_list<TQRCustomBand*>{header, title, child, detail, footer}) {
        EXPECT_EQ(band->geometry(), QRect(left, y, width, band->height())) << band->BandType();
        y += band->height();
    }

    // A taller band pushes the ones below it; landscape turns the page.
    title->SetHeight(100);
    report.Page()->SetOrientation(QR::poLandscape);
    QCoreApplication::processEvents();
    report.ArrangeBands();
    EXPECT_EQ(report.size(), QSize(1123, 794));
    EXPECT_EQ(child->y(), title->y() + 100);
    EXPECT_EQ(detail->width(), 1123 - 2 * left);
}

TEST(DesignView, ZoomScalesTheViewButNotTheModel)
{
    RegisterClass<TQuickRep>("TQuickRep");
    RegisterClass<TQRBand>("TQRBand");
    RegisterClass<TQRLabel>("TQRLabel");
    // Ink of text, not the light outline of the control.
    const auto isInk = [](QColor c) { return c.red() < 160 && c.green() < 160 && c.blue() < 160; };
    for (const int zoom : {50, 200}) {
        SCOPED_TRACE(zoom);
        const double s = zoom / 100.0;
        TQuickRep report;
        report.SetName(QStringLiteral("PROJEKT"));
        auto* band = Add<TQRBand>(report, &report, {38, 60, 718, 60});
        band->SetName(QStringLiteral("Pasek"));
        auto* label = Add<TQRLabel>(report, band, {100, 20, 80, 20});
        label->SetName(QStringLiteral("Tekst"));
        label->SetAutoSize(false);
        label->SetCaption(QStringLiteral("ABC"));
        label->Font()->SetSize(14);
        report.ArrangeBands();
        const QRect bandBounds = band->Bounds();
        const QByteArray at100 = WriteComponentToBytes(report);
        const QRect text100 = BoxOf(Render(report), label->geometry().translated(band->pos()), isInk);
        ASSERT_GT(text100.width(), 20);

        report.SetZoom(zoom);
        const QRect onScreen(qRound(100 * s), qRound(20 * s), qRound(80 * s), qRound(20 * s));
        EXPECT_EQ(label->geometry(), onScreen);
        EXPECT_EQ(label->Bounds(), QRect(100, 20, 80, 20));
        EXPECT_EQ(band->geometry(), QRect(bandBounds.topLeft() * s, bandBounds.size() * s));
        report.ArrangeBands();
        EXPECT_EQ(band->Bounds(), bandBounds) << "the layout works in logical pixels";
        EXPECT_EQ(report.Bounds().size(), QSize(794, 1123)) << "the report keeps its page size";
        EXPECT_EQ(report.size(), QSize(qRound(794 * s), qRound(1123 * s)));

        // The stream holds the logical geometry: loaded and set back to 100 % it is the same report.
        TQuickRep back;
        ReadRootComponent(WriteComponentToBytes(report), back);
        auto* backLabel = qobject_cast<TQRLabel*>(back.FindComponent("Tekst")->Object());
        ASSERT_NE(backLabel, nullptr);
        EXPECT_EQ(backLabel->Bounds(), QRect(100, 20, 80, 20));
        EXPECT_EQ(backLabel->geometry(), onScreen) << "loaded at its zoom";
        back.SetZoom(100);
        EXPECT_EQ(WriteComponentToBytes(back), at100);
        EXPECT_EQ(backLabel->geometry(), QRect(100, 20, 80, 20));

        // The text is drawn scaled inside the scaled control and nowhere at its 100 % place.
        const QImage img = Render(report);
        const QRect scaled = onScreen.translated(band->pos());
        const QRect unscaled = QRect(100, 20, 80, 20).translated(band->pos());
        ASSERT_FALSE(scaled.intersects(unscaled));
        const int ink = Count(img, scaled, isInk);
        EXPECT_GT(ink, 5);
        EXPECT_EQ(Count(img, unscaled, isInk), 0);
        EXPECT_EQ(Count(img, scaled.adjusted(-4, -4, 4, 4), isInk), ink) << "no ink right around the control";
        const QRect text = BoxOf(img, scaled, isInk);
        EXPECT_NEAR(text.width(), text100.width() * s, 2 + text100.width() * s / 6) << "the text scales too";
        EXPECT_NEAR(text.height(), text100.height() * s, 2 + text100.height() * s / 6);
    }
}
