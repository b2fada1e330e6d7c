/*
 * Renders one chart for each series kind from 0 up to skPie and saves each as a PNG under /tmp
 * named by the kind's number. Each chart has a title, a foot and twenty sample values in the first
 * palette colour; the bar kind gets a second bar series with marks shown. It checks nothing; the
 * images are for looking at.
 */
#include "ReportFixture.h"
#include "engine/chart/QRChartRenderer.h"
#include "engine/model/QRChart.h"
#include <QPainter>
#include <gtest/gtest.h>

using namespace enginetest;

TEST(ChartScratch, Kinds)
{
    for (int k = 0; k <= QRC::skPie; ++k) {
        ReportBuilder b;
        auto* chart = new TDBChart;
        b.Report().InsertComponent(chart);
        chart->SetName("DBChart1");
        chart->SetTitle({"Tytuł wykresu"});
        chart->SetFoot({"Stopka"});
        TChartSeries* s = CreateSeriesOfKind(QRC::TSeriesKind(k));
        b.Report().InsertComponent(s);
        s->SetName("Series1");
        s->SetParentChart(chart);
        s->FillSampleValues(20);
        s->SetSeriesColor(ChartPaletteColor(0));
        if (k == QRC::skBar) {
            TChartSeries* s2 = CreateSeriesOfKind(QRC::skBar);
            b.Report().InsertComponent(s2);
            s2->SetName("Series2");
            s2->SetParentChart(chart);
            s2->FillSampleValues(20);
            s2->SetMarksVisible(true);
        }
        QImage img(500, 320, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        DrawChart(*chart, p, QRectF(0, 0, 500, 320));
        p.end();
        // Each kind overwrites any earlier file of the same number.
        img.save(QString("/tmp/chart_kind_%1.png").arg(k));
    }
}
