// Charts of many points: drawn as their pixels show them, series too large to draw, and a chart
// over a large table stopped by "Anuluj".
#include "ChartFixture.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/output/QRPreview.h"
#include "engine/output/QRProgress.h"
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const bool kCharts = (RegisterChartKinds(), true);

// A random walk along x = 0, 1, 2 ...
std::vector<TChartPoint> Walk(int count, unsigned seed)
{
    std::vector<TChartPoint> points(static_cast<size_t>(count));
    double y = 100;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        y += (static_cast<int>((seed >> 16) % 2001) - 1000) / 1000.0;
        points[static_cast<size_t>(i)] = {double(i), y, 0, 0, {}, QR::clDefault};
    }
    return points;
}

QImage Draw(const QPicture& picture, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, picture);
    return image;
}

// For each pixel column (or row), the first and the last pixel across it tinted red, however
// lightly (-1, -1: none).
std::vector<std::pair<int, int>> Envelope(const QImage& image, bool rows)
{
    const int along = rows ? image.height() : image.width(), across = rows ? image.width() : image.height();
    std::vector<std::pair<int, int>> lines(static_cast<size_t>(along), {-1, -1});
    for (int i = 0; i < along; ++i)
        for (int k = 0; k < across; ++k)
            if (const QColor c = rows ? image.pixelColor(k, i) : image.pixelColor(i, k);
                c.red() - std::max(c.green(), c.blue()) > 40) {
                auto& [first, last] = lines[static_cast<size_t>(i)];
                first = first < 0 ? k : first;
                last = k;
            }
    return lines;
}

TEST(ChartLarge, ASeriesOfMorePointsThanPixelsDrawsWhatItsPixelsShow)
{
    ASSERT_TRUE(kCharts);
    struct Case {
        const char* name;
        std::function<TChartSeries*(ReportBuilder&, TDBChart*)> add;
        int points = 20'000;
    };
    // The envelope of what the series paints, in each pixel column: pens off, so that it is the
    // series' own red.
    const Case cases[] = {
        {"line", [](ReportBuilder& b, TDBChart* c) { return AddSeries<TLineSeries>(b, c, "S"); }},
        {"line with pointers",
         [](ReportBuilder& b, TDBChart* c) {
             auto* s = AddSeries<TLineSeries>(b, c, "S");
             s->Pointer()->Visible = true;
             s->Pointer()->Pen()->Visible = false;
             return s;
         }},
        {"fast line", [](ReportBuilder& b, TDBChart* c) { return AddSeries<TFastLineSeries>(b, c, "S"); }},
        {"area",
         [](ReportBuilder& b, TDBChart* c) {
             auto* s = AddSeries<TAreaSeries>(b, c, "S");
             s->LinePen()->Visible = false;
             return s;
         }},
        {"bars",
         [](ReportBuilder& b, TDBChart* c) {
             auto* s = AddSeries<TBarSeries>(b, c, "S");
             s->BarPen()->Visible = false;
             return s;
         },
         // Bars far thinner than a pixel are too faint to see whole.
         800},
        {"lying bars",
         [](ReportBuilder& b, TDBChart* c) {
             auto* s = AddSeries<THorizBarSeries>(b, c, "S");
             s->BarPen()->Visible = false;
             return s;
         },
         500},
        {"points",
         [](ReportBuilder& b, TDBChart* c) {
             auto* s = AddSeries<TPointSeries>(b, c, "S");
             s->Pointer()->Pen()->Visible = false;
             return s;
         }},
    };
    const QSize size(400, 250);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportBuilder b;
        TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 260), "W", QRect(QPoint(0, 0), size));
        chart->SetView3D(false);
        chart->SetLegendVisible(false);
        c.add(b, chart)->SetPoints(Walk(c.points, 7));
        TChartDrawOptions whole;
        whole.thin = false;
        const QPicture all = ChartPicture(*chart, QSizeF(size), whole);
        const QPicture thinned = ChartPicture(*chart, QSizeF(size));
        // A few points for each pixel instead of every one.
        EXPECT_LT(thinned.size() * 3, all.size() * 2);
        const bool lying = c.name == std::string("lying bars");
        const auto expected = Envelope(Draw(all, size), lying);
        const auto drawn = Envelope(Draw(thinned, size), lying);
        // Each column's reach is within two pixels of the other drawing's reach about that column:
        // many points drawn one over the other blur their edges, and spikes thinner than a pixel
        // fade away.
        const auto around = [](const std::vector<std::pair<int, int>>& lines, size_t i) {
            std::pair<int, int> reach{-1, -1};
            for (size_t k = i == 0 ? 0 : i - 1; k <= i + 1 && k < lines.size(); ++k)
                if (lines[k].first >= 0) {
                    reach.first = reach.first < 0 ? lines[k].first : std::min(reach.first, lines[k].first);
                    reach.second = std::max(reach.second, lines[k].second);
                }
            return reach;
        };
        const auto within = [](std::pair<int, int> one, std::pair<int, int> reach) {
            return one.first < 0
                   || (reach.first >= 0 && reach.first <= one.first + 2 && reach.second >= one.second - 2);
        };
        int inked = 0, off = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            inked += expected[i].first >= 0 ? 1 : 0;
            const bool same = within(expected[i], around(drawn, i)) && within(drawn[i], around(expected, i));
            off += same ? 0 : 1;
        }
        EXPECT_GT(inked, static_cast<int>(expected.size()) * 2 / 3);
        EXPECT_LE(off, inked / 100) << off << " of " << inked << " columns differ";
    }
}

TEST(ChartLarge, SeriesThatCannotBeThinnedSayTheyHaveTooManyPoints)
{
    ASSERT_TRUE(kCharts);
    struct Case {
        const char* name;
        std::function<void(ReportBuilder&, TDBChart*)> add;
        bool drawn; // the series still draws
    };
    std::vector<TChartPoint> scattered = Walk(200'000, 3);
    for (size_t i = 0; i < scattered.size(); ++i)
        scattered[i].x = double((i * 7919) % scattered.size()); // every x once, in no order
    const Case cases[] = {
        {"Gantt bars beyond the plot's pixels",
         [](ReportBuilder& b, TDBChart* c) { AddSeries<TGanttSeries>(b, c, "S")->SetPoints(Walk(200'000, 1)); }, false},
        {"a pie of slices narrower than a pixel",
         [](ReportBuilder& b, TDBChart* c) { AddSeries<TPieSeries>(b, c, "S")->SetPoints(Walk(2'000, 2)); }, false},
        {"a line in no order along its axis",
         [&](ReportBuilder& b, TDBChart* c) { AddSeries<TLineSeries>(b, c, "S")->SetPoints(scattered); }, false},
        {"Gantt bars within the plot's pixels",
         [](ReportBuilder& b, TDBChart* c) { AddSeries<TGanttSeries>(b, c, "S")->SetPoints(Walk(2'000, 1)); }, true},
        {"a pie of 50 slices",
         [](ReportBuilder& b, TDBChart* c) { AddSeries<TPieSeries>(b, c, "S")->SetPoints(Walk(50, 2)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportBuilder b;
        TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 260), "W", QRect(0, 0, 400, 250));
        c.add(b, chart);
        const QPicture picture = ChartPicture(*chart, QSizeF(400, 250));
        QStringList texts;
        for (const DrawnText& t : DrawnTexts(picture))
            texts << t.text;
        const bool said = texts.join(' ').contains(QStringLiteral("ma za dużo punktów"));
        EXPECT_EQ(said, !c.drawn) << texts.join('|').left(300).toStdString();
        if (!c.drawn) {
            EXPECT_LT(picture.size(), 100'000u);
        }
    }
}

TEST(ChartLarge, AChartOverAMillionRowsStopsAtAnuluj)
{
    ASSERT_TRUE(kCharts);
    testsupport::TempDir dir;
    const QString db = dir.file("big.db");
    ExecSql(db, {"CREATE TABLE T (ID INTEGER, V DOUBLE)",
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 1000000) "
                 "INSERT INTO T SELECT i, (i * 7919) % 1000 FROM n"});
    ReportBuilder b;
    TADOQuery* rows = b.Query("qRows", db, "SELECT ID, V FROM T");
    TDBChart* chart = AddChart(b, b.Band("Title", QR::rbTitle, 260), "W", QRect(0, 0, 400, 250));
    // A bar series and a line over the same rows: a read long enough on any machine.
    auto* bars = AddSeries<TBarSeries>(b, chart, "Bars");
    bars->SetDataSource(rows);
    bars->SetYValuesSource("V");
    auto* line = AddSeries<TLineSeries>(b, chart, "Line");
    line->SetDataSource(rows);
    line->SetYValuesSource("ID");
    // "Anuluj", pressed while the chart reads its rows, stops the read at once.
    int pressedAt = -1, stoppedAt = -1;
    bool interrupted = false;
    const auto watch = WhilePreviewUp([&](TQRPreviewWindow& w) {
        if (w.Generating()) {
            if (pressedAt < 0 && rows->RecNo() > 1000) {
                auto* cancel = w.Progress()->findChild<QPushButton*>();
                EXPECT_EQ(cancel->text(), QStringLiteral("Anuluj"));
                pressedAt = rows->RecNo();
                cancel->click();
            }
            return false;
        }
        stoppedAt = rows->RecNo();
        interrupted = w.Interrupted();
        w.close();
        return true;
    });
    EXPECT_TRUE(PreviewReport(b.Report()));
    ASSERT_GE(pressedAt, 0) << "the preview answered no click while the chart read its rows";
    EXPECT_TRUE(interrupted);
    EXPECT_LT(stoppedAt, 1'000'000);
    EXPECT_LE(stoppedAt - pressedAt, 256); // rows read between two looks at the button
}

} // namespace
