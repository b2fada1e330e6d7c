/*
 * Gives the chart tests three helpers: a chart control placed on a band, a chart rendered onto a
 * white image, and the texts a recorded picture paints. DrawnTexts replays a QPicture onto
 * TextRecorder. TextRecorder is a paint device whose engine throws away every shape and image. For
 * each text item it keeps the text, its box mapped through the painter's combined transform, and
 * the pen colour.
 */
#include "ChartFixture.h"
#include "engine/chart/QRChartRenderer.h"
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>

namespace enginetest {

namespace {

// Keeps the texts painted on it.
class TextRecorder : public QPaintDevice {
public:
    std::vector<DrawnText> texts;
    // paintEngine is const but has to hand out a non-const engine, which is why FEngine is
    // declared mutable.
    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    // A fixed 1000 by 1000 device at 96 dots per inch, so text is measured at that resolution; any
    // other metric answers 1.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 1000;
        case PdmHeight: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claims every feature, so QPainter hands its drawing straight to this engine.
        explicit Engine(std::vector<DrawnText>& texts) : QPaintEngine(AllFeatures), FTexts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The box runs up by the ascent and down by the descent from the baseline point, in
            // the painter's coordinates; the next line maps it to the device.
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            FTexts.push_back({item.text(), painter()->combinedTransform().mapRect(box), painter()->pen().color()});
        }
        Type type() const override { return User; }

    private:
        std::vector<DrawnText>& FTexts;
    };
    // Declared after texts, so texts already exists when the engine binds its reference to it.
    mutable Engine FEngine{texts};
};

} // namespace

// The chart component is a child of the TQRChart control and fills it through alClient; its name
// is the control's name with "Chart" added.
TDBChart* AddChart(ReportBuilder& b, TQRCustomBand* band, const QString& name, const QRect& bounds)
{
    auto* control = b.Add<TQRChart>(name, band);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    auto* chart = b.Add<TDBChart>(name + "Chart", control);
    chart->SetAlign(QR::alClient);
    return chart;
}

QImage DrawFlat(TDBChart& chart, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, ChartPicture(chart, QSizeF(size)));
    return image;
}

// The painter is ended at the close of the inner block, before the texts are copied out, so every
// replayed item has been recorded.
std::vector<DrawnText> DrawnTexts(const QPicture& picture)
{
    TextRecorder recorder;
    {
        QPainter p(&recorder);
        p.drawPicture(0, 0, picture);
    }
    return recorder.texts;
}

} // namespace enginetest
