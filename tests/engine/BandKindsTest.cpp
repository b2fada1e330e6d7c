// Bands of every kind on printed pages: overlay, wild, strings with their current line, child
// bands through HasChild, linked bands, the report's frame and stretching bands.
#include "ReportFixture.h"
#include "engine/generation/QRGenerator.h"
#include "engine/output/QRPageDump.h"
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

TQRLoopBand* Loop(ReportBuilder& b, const QString& name, int count, int height)
{
    auto* loop = b.Add<TQRLoopBand>(name, &b.Report());
    loop->SetPrintCount(count);
    loop->SetHeight(height);
    return loop;
}

// The bands of page `index` with their top edges: "Header@37.8 Loop@67.8 ...".
QString BandTops(const TQRPreparedReport& r, int index)
{
    QStringList out;
    const TQRPreparedPage page = r.Page(index);
    for (const TQRPageBand& band : page.bands)
        out << QStringLiteral("%1@%2").arg(r.Name(band.name)).arg(band.y, 0, 'f', 1);
    return out.join(QLatin1Char(' '));
}

TEST(BandKinds, OverlayLiesUnderEveryPageAndWildFollowsItsContent)
{
    ReportBuilder b;
    b.Label(b.Band("Overlay", QR::rbOverlay, 200), "Wzor", "WZÓR", 300, 100);
    b.Label(b.Band("Header", QR::rbPageHeader, 30), "H", "Nagłówek", 0);
    b.Label(b.Band("Wild", QR::rbWild, 25), "W", "Przeniesienie", 0);
    b.Band("Footer", QR::rbPageFooter, 30);
    Loop(b, "Row", 60, 20);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    // 1084.7 - 30 (footer) - 25 (wild) leaves room for 49 rows below the header; the overlay
    // takes no room and comes first, so everything else draws over it.
    ASSERT_EQ(prepared->PageCount(), 2);
    const QString page1 = BandTops(*prepared, 0);
    EXPECT_TRUE(page1.startsWith(QStringLiteral("Overlay@37.8 Header@37.8 Row@67.8 Row@87.8"))) << page1.toStdString();
    EXPECT_TRUE(page1.endsWith(QStringLiteral("Row@1007.8 Wild@1027.8 Footer@1054.7"))) << page1.toStdString();
    EXPECT_EQ(page1.count(QStringLiteral("Row@")), 48);
    EXPECT_EQ(BandTops(*prepared, 1),
              QStringLiteral("Overlay@37.8 Header@37.8 Row@67.8 Row@87.8 Row@107.8 Row@127.8 Row@147.8 "
                             "Row@167.8 Row@187.8 Row@207.8 Row@227.8 Row@247.8 Row@267.8 Row@287.8 Wild@307.8 "
                             "Footer@1054.7"));
    EXPECT_TRUE(DumpPreparedPage(*prepared, 1).contains(QStringLiteral("text 337.8,137.8 \"WZÓR\"")));
}

TEST(BandKinds, StringsBandShowsEachLineThroughItsControls)
{
    ReportBuilder b;
    auto* strings = b.Add<TQRStringsBand>("Lines", &b.Report());
    strings->SetHeight(20);
    strings->SetItems({"pierwsza", "druga", "trzecia"});
    b.Expr(strings, "Line", "Lines.Item", 0);
    b.Expr(strings, "Upper", "UPPER(lines.item) + '!'", 200);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    EXPECT_EQ(DumpPreparedReport(*prepared, false),
              QStringLiteral("page 1/1\n"
                             "  band Lines rbDetail\n    text \"pierwsza\"\n    text \"PIERWSZA!\"\n"
                             "  band Lines rbDetail\n    text \"druga\"\n    text \"DRUGA!\"\n"
                             "  band Lines rbDetail\n    text \"trzecia\"\n    text \"TRZECIA!\"\n"));
    EXPECT_TRUE(strings->Item().isEmpty()) << "no line outside a run";
}

TEST(BandKinds, HasChildMakesAndFreesTheChildBand)
{
    ReportBuilder b;
    TQRBand* detail = b.Band("Detail", QR::rbDetail, 20);
    b.Label(detail, "D", "rodzic", 0);
    EXPECT_FALSE(detail->HasChild());

    detail->SetHasChild(true);
    TQRChildBand* child = detail->ChildBand();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(detail->HasChild());
    EXPECT_EQ(child->Name(), QStringLiteral("ChildBand1"));
    EXPECT_EQ(child->Owner(), &b.Report());
    EXPECT_EQ(child->parentWidget(), &b.Report());
    b.Label(child, "C", "dziecko", 0);
    // A child of the child prints after it in turn.
    child->SetHasChild(true);
    ASSERT_NE(child->ChildBand(), nullptr);
    b.Label(child->ChildBand(), "CC", "wnuk", 0);
    auto prepared = PrepareReport(b.Report());
    EXPECT_EQ(DumpPreparedReport(*prepared, false),
              QStringLiteral("page 1/1\n  band Detail rbDetail\n    text \"rodzic\"\n"
                             "  band ChildBand1 rbChild\n    text \"dziecko\"\n"
                             "  band ChildBand2 rbChild\n    text \"wnuk\"\n"));

    // Cleared: the child band goes with its controls, and with it its own child's parent.
    detail->SetHasChild(false);
    EXPECT_EQ(detail->ChildBand(), nullptr);
    EXPECT_EQ(b.Report().FindComponent(QStringLiteral("C")), nullptr);
    prepared = PrepareReport(b.Report());
    EXPECT_FALSE(DumpPreparedReport(*prepared, false).contains(QStringLiteral("dziecko")));

    // While a stream is read the flag is only noted: the child band comes from the stream.
    TQRBand* other = b.Band("Other", QR::rbSummary, 20);
    other->SetComponentState(csLoading, true);
    other->SetHasChild(true);
    other->SetComponentState(csLoading, false);
    EXPECT_EQ(other->ChildBand(), nullptr);
}

TEST(BandKinds, LinkedBandsStayOnOnePage)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        ReportBuilder b;
        Loop(b, "Rows", 50, 20);
        TQRLoopBand* heading = Loop(b, "Heading", 1, 20);
        TQRLoopBand* body = Loop(b, "Body", 1, 60);
        if (linked)
            heading->SetLinkBand(body);
        const auto prepared = PrepareReport(b.Report());
        ASSERT_TRUE(prepared);
        ASSERT_EQ(prepared->PageCount(), 2);
        // 50 rows end at 1037.8: the heading still fits there, the body (60) does not.
        EXPECT_EQ(BandTops(*prepared, 1),
                  linked ? QStringLiteral("Heading@37.8 Body@57.8") : QStringLiteral("Body@37.8"));
    }
}

TEST(BandKinds, ReportFrameOnEveryPageAndBandsStretchToTheirTallestControl)
{
    ReportBuilder b;
    TQRFrame* frame = b.Report().Frame();
    frame->SetDrawTop(true);
    frame->SetDrawBottom(true);
    frame->SetDrawLeft(true);
    frame->SetDrawRight(true);
    TQRBand* band = b.Band("Detail", QR::rbDetail, 20);
    band->Frame()->SetDrawBottom(true);
    const auto memo = [&](const QString& name, int left, int lines, bool stretch) {
        auto* m = b.Add<TQRMemo>(name, band);
        m->SetBounds(left, 4, 100, 16);
        m->SetAutoSize(false);
        m->SetAutoStretch(stretch);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("%1 %2").arg(name).arg(i + 1);
        m->SetLines(text);
        return m;
    };
    memo("A", 0, 3, true);
    memo("B", 120, 6, true);
    memo("C", 240, 9, false);
    Loop(b, "Next", 1, 20);

    const auto prepared = PrepareReport(b.Report());
    ASSERT_TRUE(prepared);
    const TQRPreparedPage page = prepared->Page(0);
    const double line = prepared->Font(0).height;
    ASSERT_GT(line, 5);
    // The band takes the height of its tallest stretching memo (B: 6 lines from 4 down); the
    // memo that does not stretch keeps its one line.
    ASSERT_GE(page.bands.size(), 1u);
    EXPECT_NEAR(page.bands[0].h, 4 + 6 * line, 0.05);
    const QString dump = DumpPreparedPage(*prepared, 0, false);
    EXPECT_TRUE(dump.contains(QStringLiteral("\"B 6\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"C 1\"")));
    EXPECT_FALSE(dump.contains(QStringLiteral("\"C 2\"")));
    // Its frame follows the stretched height; the next band starts below it.
    EXPECT_TRUE(DumpPreparedPage(*prepared, 0)
                    .contains(QStringLiteral("line 37.8,%1 -> 755.9,%1").arg(37.8 + 4 + 6 * line, 0, 'f', 1)));
    EXPECT_NEAR(page.bands[1].y, 37.8 + 4 + 6 * line, 0.05);
    // The report's frame: the four sides of the printable area, after the bands.
    EXPECT_TRUE(dump.endsWith(QStringLiteral("  page\n    line\n    line\n    line\n    line\n")));
    EXPECT_TRUE(DumpPreparedPage(*prepared, 0)
                    .contains(QStringLiteral("    line 37.8,37.8 -> 755.9,37.8\n"
                                             "    line 37.8,1084.7 -> 755.9,1084.7\n")));
}

} // namespace
